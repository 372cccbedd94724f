#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace taluvar::test {

// A program started for one test; its stdout read line by line, its stdin written to.
class LineChild {
  public:
    explicit LineChild(std::vector<std::string> argv) {
        int out[2], in[2];
        // Close-on-exec from the start, so no other child started meanwhile
        // inherits them; the dups onto stdin and stdout are not.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        m_out = out[0];
        m_in = in[1];
        m_reader = std::thread([this] { read(); });
    }
    LineChild(const LineChild&) = delete;
    LineChild& operator=(const LineChild&) = delete;
    ~LineChild() {
        stop();
        if (m_in >= 0) ::close(m_in);
        if (m_reader.joinable()) m_reader.join();
        if (m_out >= 0) ::close(m_out);
    }

    [[nodiscard]] pid_t pid() const { return m_pid; }
    void writeLine(const std::string& line) {
        std::string text = line + "\n";
        (void)::write(m_in, text.data(), text.size());
    }
    // The first line from `from` on that passes the test; its index, or none at the timeout.
    std::optional<size_t> waitFor(size_t from, const std::function<bool(const std::string&)>& test,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        std::unique_lock lock(m_mutex);
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (size_t i = from; i < m_lines.size(); ++i)
                if (test(m_lines[i])) return i;
            from = m_lines.size();
            if (m_closed) return std::nullopt;
            if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
        }
    }
    [[nodiscard]] std::vector<std::string> lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Whether its output has ended.
    [[nodiscard]] bool closed() {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    // Ends it with SIGTERM and reaps it, if it still runs.
    void stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        (void)wait();
    }
    // Whether it has ended, reaping it then; never waits.
    bool exited() {
        if (m_pid <= 0) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_pid = 0;
        return true;
    }
    // The raw wait status.
    int wait() {
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid) m_pid = 0;
        return status;
    }

  private:
    void read() {
        std::string pending;
        char buf[4096];
        for (ssize_t n; (n = ::read(m_out, buf, sizeof buf)) > 0;) {
            pending.append(buf, size_t(n));
            for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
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
    int m_in = -1, m_out = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_lines;
    bool m_closed = false;
};

}  // namespace taluvar::test
