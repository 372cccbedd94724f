#include "core/system/RandomUUID.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace taluvar;

TEST(RandomUUID, FreshVersionFourUUIDsOnEveryThread) {
    std::set<std::array<uint8_t, 16>> seen;
    auto draw = [&seen] {
        for (int i = 0; i < 100; ++i) {
            std::array<uint8_t, 16> id = randomUUID();
            EXPECT_EQ(id[6] >> 4, 4);       // version 4
            EXPECT_EQ(id[8] & 0xC0, 0x80);  // the RFC 4122 variant
            seen.insert(id);
        }
    };
    draw();
    // Another thread's engine is seeded on its own and repeats none of these.
    std::thread other(draw);
    other.join();
    EXPECT_EQ(seen.size(), 200u);
}

TEST(RandomUUID, TextFormsKeepEveryDigitInOrder) {
    const std::array<uint8_t, 16> bytes{0x00, 0x1F, 0xA2, 0xB3, 0xC4, 0xD5, 0x46, 0xE7,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(uuidText(bytes), "001fa2b3-c4d5-46e7-8899-aabbccddeeff");
    EXPECT_EQ(uuidDigits(bytes), "001fa2b3c4d546e78899aabbccddeeff");
}
