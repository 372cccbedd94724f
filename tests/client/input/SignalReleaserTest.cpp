#include "client/input/SignalReleaser.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "client/input/KeyboardLayout.h"
#include "support/ChildRun.h"

namespace taluvar {
namespace {

// Writes one line per injected event to a pipe, so a parent can read what a
// child process released before it died.
class PipeInjector final : public InputInjector {
  public:
    explicit PipeInjector(int fd) : m_fd(fd) {}
    bool canInject() const override { return true; }
    PlatformStatus inject(const InjectedEvent& e, const PostTarget& t) override {
        std::string line =
            (e.kind == InjectedEvent::Kind::mouseUp ? "up " : "keyup ") +
            std::to_string(e.kind == InjectedEvent::Kind::mouseUp ? int(e.button) : e.keyCode) + " " +
            (t.isSystem() ? "system" : "pid" + std::to_string(t.pid)) + " " + std::to_string(int(e.point.x)) +
            "\n";
        (void)::write(m_fd, line.data(), line.size());
        return {};
    }
    PlatformStatus sync() override {
        (void)::write(m_fd, "sync\n", 5);
        return {};
    }

  private:
    int m_fd;
};

std::shared_ptr<HeldInputBoard> boardHolding() {
    auto board = std::make_shared<HeldInputBoard>();
    HeldInput held;
    held.keys = {{"cmd", PostTarget::system()}, {"a", PostTarget::process(7)}};
    held.button = HeldInput::Button{MouseButton::right, PostTarget::system(), Point{40, 50}};
    board->publish(held);
    return board;
}

// No layout source: the fixed codes.
const auto resolve = std::make_shared<KeyboardLayout>();

TEST(SignalReleaser, LetsGoOfHeldInputWhereItWentAndOnlyOnce) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto board = boardHolding();
    SignalReleaser releaser({board}, std::make_shared<PipeInjector>(fds[1]), resolve);
    EXPECT_EQ(releaser.releaseHeld(), 3u);
    EXPECT_EQ(releaser.releaseHeld(), 0u);
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fds[0]);
    EXPECT_EQ(out, "up 1 system 40\nkeyup 0 pid7 0\nkeyup 55 system 0\nsync\n");
    EXPECT_TRUE(board->read().empty());
}

TEST(SignalReleaser, ATerminationSignalReleasesThenEndsTheProcessByThatSignal) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        auto run = test::ChildRun::of([sig](int out) {
            auto board = boardHolding();
            SignalReleaser releaser({board}, std::make_shared<PipeInjector>(out), resolve);
            if (!releaser.install()) ::_exit(2);
            ::kill(::getpid(), sig);
            // The signal thread ends the process; getting here means it did not.
            ::sleep(10);
            ::_exit(3);
        });
        EXPECT_TRUE(run.signalled(sig)) << "signal " << sig << " status " << run.status;
        EXPECT_EQ(run.output, "up 1 system 40\nkeyup 0 pid7 0\nkeyup 55 system 0\nsync\n") << sig;
    }
}

TEST(SignalReleaser, WorkLeftForTheEndRunsAfterTheReleaseAndTheSignalStillEndsTheProcess) {
    auto run = test::ChildRun::of([](int out) {
        auto board = boardHolding();
        SignalReleaser releaser({board}, std::make_shared<PipeInjector>(out), resolve);
        releaser.setBeforeEnd([out] { (void)::write(out, "end\n", 4); });
        if (!releaser.install()) ::_exit(2);
        ::kill(::getpid(), SIGTERM);
        ::sleep(10);
        ::_exit(3);
    });
    EXPECT_TRUE(run.signalled(SIGTERM)) << "status " << run.status;
    EXPECT_EQ(run.output, "up 1 system 40\nkeyup 0 pid7 0\nkeyup 55 system 0\nsync\nend\n");
}

}  // namespace
}  // namespace taluvar
