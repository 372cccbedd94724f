#include "client/input/SignalReleaser.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>

#include "client/input/HeldInputReleaser.h"
#include "client/platform/Platform.h"

namespace taluvar {

sigset_t SignalReleaser::signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

SignalReleaser::SignalReleaser(std::vector<std::shared_ptr<HeldInputBoard>> boards,
                               std::shared_ptr<InputInjector> injector,
                               std::shared_ptr<KeyboardLayout> layout, PointerSource pointer)
    : m_boards(std::move(boards)),
      m_injector(std::move(injector)),
      m_layout(std::move(layout)),
      m_pointer(std::move(pointer)) {
    if (!m_layout) m_layout = std::make_shared<KeyboardLayout>();
}

std::unique_ptr<SignalReleaser> SignalReleaser::forPlatform(
    std::vector<std::shared_ptr<HeldInputBoard>> boards, const Platform& platform) {
    return std::make_unique<SignalReleaser>(std::move(boards),
                                            platform.releaseInput ? platform.releaseInput : platform.input,
                                            platform.keyboardLayout, pointerOf(platform.displays));
}

SignalReleaser::~SignalReleaser() {
    if (m_thread.joinable()) {
        uint64_t one = 1;
        (void)::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_signalFd >= 0) ::close(m_signalFd);
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

bool SignalReleaser::install() {
    if (m_thread.joinable()) return true;
    sigset_t set = signals();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
    m_signalFd = signalfd(-1, &set, SFD_CLOEXEC);
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    if (m_signalFd < 0 || m_wakeFd < 0) return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void SignalReleaser::setBeforeEnd(std::function<void()> work) {
    std::lock_guard lock(m_beforeEndLock);
    m_beforeEnd = std::move(work);
}

void SignalReleaser::setBoards(std::vector<std::shared_ptr<HeldInputBoard>> boards) {
    std::lock_guard lock(m_boardsLock);
    m_boards = std::move(boards);
}

size_t SignalReleaser::releaseHeld() {
    if (!m_injector) return 0;
    std::vector<std::shared_ptr<HeldInputBoard>> boards;
    {
        std::lock_guard lock(m_boardsLock);
        boards = m_boards;
    }
    const HeldInputReleaser releaser(m_injector, m_layout, m_pointer);
    size_t injected = 0;
    for (const auto& board : boards) {
        HeldInput released = releaser.release(board->take());
        injected += released.keys.size() + (released.button ? 1 : 0);
    }
    return injected;
}

void SignalReleaser::run() {
    pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        signalfd_siginfo info{};
        if (::read(m_signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
        int sig = static_cast<int>(info.ssi_signo);
        releaseHeld();
        std::function<void()> beforeEnd;
        {
            std::lock_guard lock(m_beforeEndLock);
            beforeEnd = m_beforeEnd;
        }
        if (beforeEnd) beforeEnd();
        // End the way the signal would have ended the process.
        std::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(sig);
        return;
    }
}

}  // namespace taluvar
