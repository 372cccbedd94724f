#include <gtest/gtest.h>
#include <unistd.h>

#include "backends/linux/ProcProcessTable.h"
#include "core/safety/ProcessIdentity.h"
#include "support/ParkedChild.h"

namespace taluvar::linux_backend {
namespace {

TEST(ProcessIdentity, ReadFromProcIsStableWhileRunningAndGoneAfterExit) {
    ProcProcessTable table;
    auto own = ProcessIdentity::of(table.currentPid(), table);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pid, ::getpid());
    EXPECT_EQ(ProcessIdentity::of(table.currentPid(), table), own);

    test::ParkedChild parked;
    pid_t child = parked.pid();
    auto bound = ProcessIdentity::of(child, table);
    ASSERT_TRUE(bound);
    // A child starts no earlier than its parent.
    EXPECT_GE(bound->startSec * 1000000 + bound->startUsec, own->startSec * 1000000 + own->startUsec);
    EXPECT_TRUE(ProcessIdentity::stillBound(*bound, ProcessIdentity::of(child, table)));

    parked.release();
    ASSERT_TRUE(parked.reap());
    EXPECT_EQ(ProcessIdentity::of(child, table), std::nullopt);
    EXPECT_FALSE(ProcessIdentity::stillBound(*bound, ProcessIdentity::of(child, table)));
}

}  // namespace
}  // namespace taluvar::linux_backend
