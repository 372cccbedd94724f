#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace taluvar::test {

// A helper program started for one test, its stdout read line by line.
class TestApp {
  public:
    explicit TestApp(const std::string& path, std::vector<std::string> args = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all{path};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_fd = fds[0];
        m_reader = std::thread([this] { readLines(); });
    }
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;
    ~TestApp() {
        stop();
        if (m_reader.joinable()) m_reader.join();
        if (m_fd >= 0) close(m_fd);
    }

    [[nodiscard]] pid_t pid() const { return m_pid; }

    // Waits for the next line (after those already taken) equal to want.
    bool waitForLine(const std::string& want, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            while (!m_lines.empty()) {
                auto line = m_lines.front();
                m_lines.pop_front();
                if (line == want) return true;
            }
            if (m_closed) return false;
            if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout && m_lines.empty()) return false;
        }
    }

    // Whether it has ended (reaping it then).
    bool exited() {
        if (m_pid <= 0) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_pid = 0;
        return true;
    }

    void stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
    }

  private:
    void readLines() {
        std::string pending;
        char buf[512];
        while (true) {
            ssize_t n = read(m_fd, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::lock_guard lock(m_mutex);
                m_lines.push_back(pending.substr(0, nl));
                pending.erase(0, nl + 1);
                m_cv.notify_all();
            }
        }
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_cv.notify_all();
    }

    pid_t m_pid = 0;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_lines;
    bool m_closed = false;
};

// Polls until test passes or the timeout ends: for outside programs, which
// offer no seam to wait on.
template <class F>
bool eventually(F test, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (test()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return test();
}

}  // namespace taluvar::test
