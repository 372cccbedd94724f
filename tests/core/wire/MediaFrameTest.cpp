#include "core/wire/MediaFrame.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using taluvar::MediaFrame;
using Kind = MediaFrame::Kind;
using Bytes = std::vector<uint8_t>;

namespace {

MediaFrame::DecodeError decodeError(const Bytes& bytes) {
    try {
        (void)MediaFrame::decode(bytes);
    } catch (const MediaFrame::DecodeError& e) {
        return e;
    }
    ADD_FAILURE() << "decode of " << bytes.size() << " bytes did not fail";
    return MediaFrame::DecodeError::tooShort(0);
}

}  // namespace

TEST(MediaFrame, HeaderIsBigEndian) {
    MediaFrame frame{Kind::jpeg, 1.5, 258, {0xAA, 0xBB}};
    Bytes expected{0x01, 0x3F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0xAA, 0xBB};
    EXPECT_EQ(frame.encoded(), expected);

    MediaFrame big{Kind::voice, 0, 0xFFFFFFFEu, {}};
    Bytes bigBytes = big.encoded();
    ASSERT_EQ(bigBytes.size(), MediaFrame::headerSize);
    EXPECT_EQ(Bytes(bigBytes.begin() + 9, bigBytes.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(bigBytes[0], 3);
}

TEST(MediaFrame, RoundTripsEveryKind) {
    const std::vector<MediaFrame> frames{
        {Kind::jpeg, 12.25, 1, {0xFF, 0xD8, 0xFF}},
        {Kind::pcm16, -3.75, 0xFFFFFFFFu, Bytes(1920, 0x7F)},
        {Kind::voice, 0, 0, {}},
        {Kind::jpeg, std::numeric_limits<double>::infinity(), 7, {0}},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.seq);
        EXPECT_EQ(MediaFrame::decode(frame.encoded()), frame);
    }
}

TEST(MediaFrame, NotANumberKeepsItsBitPattern) {
    const double nan = std::bit_cast<double>(uint64_t{0x7FF8'0000'DEAD'BEEF});
    MediaFrame frame{Kind::pcm16, nan, 9, {1, 2}};
    MediaFrame back = MediaFrame::decode(frame.encoded());
    EXPECT_TRUE(std::isnan(back.ts));
    EXPECT_EQ(std::bit_cast<uint64_t>(back.ts), std::bit_cast<uint64_t>(nan));
    EXPECT_EQ(back.seq, 9u);
    EXPECT_EQ(back.payload, (Bytes{1, 2}));
}

TEST(MediaFrame, ThirteenBytesIsAnEmptyPayload) {
    Bytes header{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    MediaFrame frame = MediaFrame::decode(header);
    EXPECT_EQ(frame.kind, Kind::pcm16);
    EXPECT_EQ(frame.seq, 5u);
    EXPECT_TRUE(frame.payload.empty());
}

TEST(MediaFrame, DecodeErrors) {
    using E = MediaFrame::DecodeError;
    struct Case {
        Bytes bytes;
        E expected;
        const char* text;
    };
    const std::vector<Case> cases{
        {{}, E::tooShort(0), "media frame too short: 0 bytes, header needs 13"},
        {Bytes(12, 0x01), E::tooShort(12), "media frame too short: 12 bytes, header needs 13"},
        // Length is checked before the kind byte.
        {Bytes{0x09, 0, 0}, E::tooShort(3), "media frame too short: 3 bytes, header needs 13"},
        {Bytes(13, 0x00), E::unknownKind(0), "unknown media frame kind 0"},
        {[] {
             Bytes b(20, 0);
             b[0] = 4;
             return b;
         }(),
         E::unknownKind(4), "unknown media frame kind 4"},
        {Bytes(13, 0xFF), E::unknownKind(255), "unknown media frame kind 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        E err = decodeError(c.bytes);
        EXPECT_EQ(err, c.expected);
        EXPECT_STREQ(err.what(), c.text);
    }
}

TEST(MediaFrame, DecodeErrorEquality) {
    using E = MediaFrame::DecodeError;
    EXPECT_EQ(E::tooShort(1), E::tooShort(12));  // the size is detail, not identity
    EXPECT_NE(E::unknownKind(0), E::unknownKind(4));
    EXPECT_NE(E::unknownKind(0), E::tooShort(0));
    EXPECT_EQ(E::unknownKind(4).which(), E::Case::unknownKind);
    EXPECT_EQ(E::unknownKind(4).kindByte(), 4);
}
