#include "client/input/PostedEvents.h"

#include <gtest/gtest.h>

#include <thread>

namespace taluvar {
namespace {

using Kind = PostedEvents::Kind;
using Event = PostedEvents::Event;

Event key(Kind kind, uint32_t code) {
    return {kind, code, std::nullopt, std::nullopt};
}
Event motion(std::optional<int32_t> x, std::optional<int32_t> y) {
    return {Kind::motion, 0, x, y};
}

struct Record : ::testing::Test {
    uint64_t nowNanos = 5'000'000'000;
    PostedEvents posted{[this] { return nowNanos; }, std::chrono::milliseconds(2000)};
};

TEST_F(Record, ASeenEventMatchesOnlyWhatWasPostedAndEachEntryOnce) {
    struct Case {
        const char* name;
        Event posted;
        Event seen;
        bool ours;
    };
    const Case cases[] = {
        {"same key press", key(Kind::keyDown, 9), key(Kind::keyDown, 9), true},
        {"another key", key(Kind::keyDown, 9), key(Kind::keyDown, 38), false},
        {"the release of the key pressed", key(Kind::keyDown, 9), key(Kind::keyUp, 9), false},
        {"same button release", key(Kind::buttonUp, 1), key(Kind::buttonUp, 1), true},
        {"another button", key(Kind::buttonDown, 1), key(Kind::buttonDown, 3), false},
        {"a button where a key was posted", key(Kind::keyDown, 1), key(Kind::buttonDown, 1), false},
        {"motion to the same pixel", motion(100, 200), motion(100, 200), true},
        {"motion elsewhere", motion(100, 200), motion(100, 201), false},
        {"motion off the screen, as posted", motion(5000, -30), motion(5000, -30), true},
        {"motion seen without a y axis", motion(100, 200), motion(100, std::nullopt), true},
        {"motion seen without a y axis, elsewhere", motion(100, 200), motion(7, std::nullopt), false},
    };
    for (const Case& c : cases) {
        PostedEvents record([this] { return nowNanos; });
        record.note(c.posted);
        EXPECT_EQ(record.consume(c.seen), c.ours) << c.name;
        EXPECT_FALSE(record.consume(c.seen)) << c.name << ": consumed twice";
        EXPECT_EQ(record.pending(), c.ours ? 0u : 1u) << c.name;
    }
}

TEST_F(Record, TheOldestMatchIsTakenAndOthersWait) {
    posted.note(motion(1, 1));
    posted.note(key(Kind::keyDown, 9));
    posted.note(key(Kind::keyDown, 9));
    posted.note(motion(2, 2));
    EXPECT_TRUE(posted.consume(motion(2, 2)));
    EXPECT_TRUE(posted.consume(key(Kind::keyDown, 9)));
    EXPECT_EQ(posted.pending(), 2u);
    EXPECT_TRUE(posted.consume(key(Kind::keyDown, 9)));
    EXPECT_FALSE(posted.consume(key(Kind::keyDown, 9)));
    EXPECT_TRUE(posted.consume(motion(1, std::nullopt)));
    EXPECT_EQ(posted.pending(), 0u);
}

TEST_F(Record, EntriesExpireAfterTheirLifetime) {
    posted.note(key(Kind::keyDown, 9));
    nowNanos += 1'000'000'000;
    posted.note(key(Kind::keyDown, 9));
    nowNanos += 1'000'000'000;  // the first is 2 s old: still live
    EXPECT_EQ(posted.pending(), 2u);
    nowNanos += 1;
    EXPECT_EQ(posted.pending(), 1u);
    EXPECT_TRUE(posted.consume(key(Kind::keyDown, 9)));
    EXPECT_FALSE(posted.consume(key(Kind::keyDown, 9)));

    // An entry the tap never saw cannot swallow the user's event later.
    posted.note(key(Kind::keyDown, 9));
    nowNanos += 3'000'000'000;
    EXPECT_FALSE(posted.consume(key(Kind::keyDown, 9)));
}

TEST_F(Record, AFullRingDropsItsOldestEntries) {
    for (uint32_t i = 0; i <= PostedEvents::capacity; ++i) posted.note(key(Kind::keyDown, i));
    EXPECT_EQ(posted.pending(), PostedEvents::capacity);
    EXPECT_FALSE(posted.consume(key(Kind::keyDown, 0)));
    EXPECT_TRUE(posted.consume(key(Kind::keyDown, 1)));
    EXPECT_TRUE(posted.consume(key(Kind::keyDown, PostedEvents::capacity)));
}

TEST(PostedEvents, PostingAndSeeingOnTwoThreadsLoseNothing) {
    PostedEvents posted;  // the system's clock: nothing expires in this test's time
    constexpr uint32_t count = PostedEvents::capacity - 1;  // the ring never overflows
    uint32_t seen = 0;
    std::thread tap([&] {
        for (uint32_t i = 0; i < count; ++i) {
            // Each event arrives after it was posted: wait for its entry.
            while (!posted.consume(key(i % 2 ? Kind::keyUp : Kind::keyDown, i % 200)))
                std::this_thread::yield();
            ++seen;
        }
    });
    for (uint32_t i = 0; i < count; ++i) posted.note(key(i % 2 ? Kind::keyUp : Kind::keyDown, i % 200));
    tap.join();
    EXPECT_EQ(seen, count);
    EXPECT_EQ(posted.pending(), 0u);
}

}  // namespace
}  // namespace taluvar
