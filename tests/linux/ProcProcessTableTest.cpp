#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backends/linux/ProcProcessTable.h"

namespace taluvar::linux_os {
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

    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        ::close(gate[1]);
        (void)!::read(gate[0], &c, 1);  // parked until the parent closes its end
        ::_exit(0);
    }
    ::close(gate[0]);
    auto first = table.startTime(child);
    ASSERT_TRUE(first);
    EXPECT_TRUE(table.isRunning(child));
    EXPECT_EQ(table.startTime(child), first);
    // Started no earlier than this test process.
    EXPECT_TRUE(first->seconds > own->seconds ||
                (first->seconds == own->seconds && first->microseconds >= own->microseconds));

    ::close(gate[1]);
    int status = 0;
    // Wait for the exit without reaping: the zombie counts as gone already.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(table.startTime(child));
    EXPECT_FALSE(table.isRunning(child));
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(table.startTime(child));
    EXPECT_FALSE(table.isRunning(child));
    EXPECT_FALSE(table.startTime(-1));
    EXPECT_FALSE(table.startTime(0));
}

}  // namespace
}  // namespace taluvar::linux_os
