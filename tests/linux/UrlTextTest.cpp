#include <gtest/gtest.h>

#include "backends/linux/UrlText.h"

namespace taluvar::linux_backend {
namespace {

TEST(UrlText, EncodesWhatFallsOutsideUrlSyntax) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"https://example.com/a?b=c&d=e#f", "https://example.com/a?b=c&d=e#f"},
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"https://example.com/\"quoted\"<tag>", "https://example.com/%22quoted%22%3Ctag%3E"},
        {"https://example.com/caf\xC3\xA9", "https://example.com/caf%C3%A9"},
        {"https://example.com/100%25", "https://example.com/100%25"},
        {"https://example.com/100%", "https://example.com/100%25"},
        {"https://example.com/%zz", "https://example.com/%25zz"},
        {"https://example.com/a\nb`c|d\\e{f}", "https://example.com/a%0Ab%60c%7Cd%5Ce%7Bf%7D"},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncodeOutsideUrlSyntax(c.in), c.out) << c.in;

    EXPECT_TRUE(hasUrlScheme("https://x"));
    EXPECT_TRUE(hasUrlScheme("mailto:a@b"));
    EXPECT_FALSE(hasUrlScheme("-https://x"));
    EXPECT_FALSE(hasUrlScheme("/tmp/x"));
    EXPECT_FALSE(hasUrlScheme("no scheme"));
    EXPECT_EQ(fileUrl("/home/u/My Files/é#1"), "file:///home/u/My%20Files/%C3%A9%231");
}

}  // namespace
}  // namespace taluvar::linux_backend
