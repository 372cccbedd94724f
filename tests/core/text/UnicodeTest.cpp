#include "core/text/Unicode.h"

#include <gtest/gtest.h>

using namespace taluvar::unicode;

TEST(Unicode, GraphemesKeepClustersWhole) {
    // e + combining acute, a family emoji (ZWJ sequence), a flag, plain ASCII.
    std::string text =
        "e\xCC\x81"
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
        "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
        "ab";
    EXPECT_EQ(graphemeCount(text), 5u);
    EXPECT_EQ(prefixGraphemes(text, 1), "e\xCC\x81");
    EXPECT_EQ(prefixGraphemes(text, 0), "");
    EXPECT_EQ(prefixGraphemes(text, 99), text);
}

TEST(Unicode, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_FALSE(
        isValidUtf8("a\xFF"
                    "b"));
    EXPECT_EQ(sanitizeUtf8("a\xFF"
                           "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(sanitizeUtf8("\xC3"), "\xEF\xBF\xBD");  // truncated sequence
    EXPECT_EQ(sanitizeUtf8("\xC3\xA9"), "\xC3\xA9");
    // Each ill-formed sequence is one character, and cut text comes back well-formed.
    EXPECT_EQ(graphemeCount("a\xFF"
                            "b\xC3"),
              4u);
    EXPECT_EQ(prefixGraphemes("a\xFF"
                              "b",
                              2),
              "a\xEF\xBF\xBD");
}

TEST(Unicode, Utf16RoundTripAndLowercase) {
    std::string text = "A\xC3\x89\xF0\x9F\x98\x80";  // A, É, 😀
    EXPECT_EQ(toUtf16(text).size(), 4u);
    EXPECT_EQ(toUtf8(toUtf16(text)), text);
    EXPECT_EQ(lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");  // dotted capital I, locale-independent
}

TEST(Unicode, APrefixOfALongTextIsTheSameAsOfTheWholeText) {
    // Every cluster through the whole text, as the prefix must come out.
    auto whole = [](const std::string& text, size_t count) {
        std::string clean = sanitizeUtf8(text);
        std::string out;
        size_t taken = 0;
        forEachGrapheme(clean, [&](std::string_view cluster, size_t) {
            if (taken++ == count) return false;
            out += cluster;
            return true;
        });
        return out;
    };
    std::string accents = "a";
    for (int i = 0; i < 200; ++i) accents += "\xCC\x81";  // one cluster of 401 bytes
    std::string flags;
    for (int i = 0; i < 101; ++i) flags += "\xF0\x9F\x87\xA9";  // regional indicators pair up
    std::string family;
    for (int i = 0; i < 50; ++i) family += "\xF0\x9F\x91\xA9\xE2\x80\x8D";  // woman ZWJ, chained
    family += "\xF0\x9F\x91\xA6";
    const std::string invalid = std::string(500, '\x80') + "a\xE2\x82" + std::string(400, 'b');
    const std::string texts[] = {accents + accents + "b", flags + "x", family + "y", invalid,
                                 std::string(5000, 'w') + "\r\n" + accents};
    for (const std::string& text : texts) {
        for (size_t count : {0u, 1u, 2u, 3u, 7u, 50u, 51u, 200u, 4999u, 5001u, 100000u}) {
            SCOPED_TRACE(count);
            EXPECT_EQ(prefixGraphemes(text, count), whole(text, count));
        }
    }
}

TEST(Unicode, ABoundedPrefixCutsOneHugeClusterShortAndNoSequenceInTwo) {
    std::string huge = "a";
    for (int i = 0; i < 100000; ++i) huge += "\xCC\x81";  // one cluster of 200001 bytes
    const std::string kept = boundedPrefix(huge, 10);
    EXPECT_LE(kept.size(), 320u);
    EXPECT_TRUE(isValidUtf8(kept));
    EXPECT_EQ(graphemeCount(kept), 1u);
    EXPECT_EQ(boundedPrefix(std::string(5000, 'x'), 10), std::string(10, 'x'));
    EXPECT_EQ(utf8Prefix("ab\xC3\xA9", 3), "ab");
    EXPECT_EQ(utf8Prefix("ab", 3), "ab");
}
