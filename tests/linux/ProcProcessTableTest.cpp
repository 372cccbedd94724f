#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backends/linux/ProcProcessTable.h"
#include "support/ParkedChild.h"

namespace taluvar::linux_backend {
namespace {

TEST(ProcProcessTable, ParsesStatLinesWhoseNameHoldsSpacesAndParentheses) {
    std::string tail;
    for (int i = 4; i <= 21; ++i) tail += " " + std::to_string(i);
    auto f = ProcProcessTable::parseStat("4242 (a) b (c)) S" + tail + " 987654 23 24\n");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pid, 4242);
    EXPECT_EQ(f->state, 'S');
    EXPECT_EQ(f->startTicks, 987654u);
    EXPECT_FALSE(ProcProcessTable::parseStat("4242 (cut) S 1 2 3"));
    EXPECT_FALSE(ProcProcessTable::parseStat("x (a) S" + tail + " 5"));
    EXPECT_FALSE(ProcProcessTable::parseStat(""));
}

TEST(ProcProcessTable, StartTimeFromTicksKeepsTheFraction) {
    EXPECT_EQ(ProcProcessTable::startFromTicks(1000, 12345, 100), (ProcessStartTime{1123, 450000}));
    EXPECT_EQ(ProcProcessTable::startFromTicks(1000, 12346, 100), (ProcessStartTime{1123, 460000}));
}

TEST(ProcProcessTable, ForkedChildHasItsOwnStableStartTimeUntilItExits) {
    ProcProcessTable table;
    auto own = table.startTime(table.currentPid());
    ASSERT_TRUE(own);
    EXPECT_EQ(table.startTime(table.currentPid()), own);

    test::ParkedChild parked;
    pid_t child = parked.pid();
    auto first = table.startTime(child);
    ASSERT_TRUE(first);
    EXPECT_TRUE(table.isRunning(child));
    EXPECT_EQ(table.startTime(child), first);
    // Started no earlier than this test process.
    EXPECT_TRUE(first->seconds > own->seconds ||
                (first->seconds == own->seconds && first->microseconds >= own->microseconds));

    parked.release();
    // The zombie counts as gone already.
    ASSERT_TRUE(parked.waitExitedUnreaped());
    EXPECT_FALSE(table.startTime(child));
    EXPECT_FALSE(table.isRunning(child));
    ASSERT_TRUE(parked.reap());
    EXPECT_FALSE(table.startTime(child));
    EXPECT_FALSE(table.isRunning(child));
    EXPECT_FALSE(table.startTime(-1));
    EXPECT_FALSE(table.startTime(0));
}

}  // namespace
}  // namespace taluvar::linux_backend
