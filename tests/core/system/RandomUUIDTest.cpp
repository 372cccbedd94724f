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
