#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace taluvar::test {

// A forked child that waits, doing nothing, until release() lets it exit.
// Tests use it for a live process whose identity they can read and then end.
class ParkedChild {
  public:
    ParkedChild() {
        int gate[2];
        if (::pipe(gate) != 0) throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            char c;
            ::close(gate[1]);
            (void)!::read(gate[0], &c, 1);  // parked until the parent closes its end
            ::_exit(0);
        }
        ::close(gate[0]);
        m_gate = gate[1];
    }
    ~ParkedChild() {
        release();
        reap();
    }
    ParkedChild(const ParkedChild&) = delete;
    ParkedChild& operator=(const ParkedChild&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }

    void release() {
        if (m_gate >= 0) ::close(m_gate);
        m_gate = -1;
    }
    // Waits for the exit without reaping, so the child stays a zombie.
    bool waitExitedUnreaped() {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) == 0;
    }
    bool reap() {
        if (m_reaped) return true;
        int status = 0;
        m_reaped = ::waitpid(m_pid, &status, 0) == m_pid;
        return m_reaped;
    }

  private:
    pid_t m_pid = -1;
    int m_gate = -1;
    bool m_reaped = false;
};

}  // namespace taluvar::test
