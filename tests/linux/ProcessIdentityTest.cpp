#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backends/linux/ProcProcessTable.h"
#include "core/ProcessIdentity.h"

namespace taluvar::linux_os {
namespace {

TEST(ProcessIdentity, ReadFromProcIsStableWhileRunningAndGoneAfterExit) {
    ProcProcessTable table;
    auto own = ProcessIdentity::of(table.currentPid(), table);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pid, ::getpid());
    EXPECT_EQ(ProcessIdentity::of(table.currentPid(), table), own);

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
    auto bound = ProcessIdentity::of(child, table);
    ASSERT_TRUE(bound);
    // A child starts no earlier than its parent.
    EXPECT_GE(bound->startSec * 1000000 + bound->startUsec, own->startSec * 1000000 + own->startUsec);
    EXPECT_TRUE(ProcessIdentity::stillBound(*bound, ProcessIdentity::of(child, table)));

    ::close(gate[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(ProcessIdentity::of(child, table), std::nullopt);
    EXPECT_FALSE(ProcessIdentity::stillBound(*bound, ProcessIdentity::of(child, table)));
}

}  // namespace
}  // namespace taluvar::linux_os
