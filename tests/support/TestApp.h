#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/LineChild.h"

namespace taluvar::test {

// A helper program started for one test, its stdout read line by line.
class TestApp {
  public:
    explicit TestApp(const std::string& path, std::vector<std::string> args = {})
        : m_child(withProgram(path, std::move(args))) {}

    [[nodiscard]] pid_t pid() const { return m_child.pid(); }

    // Waits for the next line (after those already taken) equal to want.
    bool waitForLine(const std::string& want, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto at = m_child.waitFor(
            m_next, [&](const std::string& line) { return line == want; }, timeout);
        // Lines looked at are taken, whether or not one was the one.
        m_next = at ? *at + 1 : m_child.lines().size();
        return at.has_value();
    }

    // Waits for the next line starting with prefix; the rest of that line.
    std::optional<std::string> waitForLineStartingWith(
        const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto at = m_child.waitFor(
            m_next, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout);
        m_next = at ? *at + 1 : m_child.lines().size();
        if (!at) return std::nullopt;
        return m_child.lines()[*at].substr(prefix.size());
    }

    // Whether it has ended (reaping it then).
    bool exited() { return m_child.exited(); }
    void stop() { m_child.stop(); }

  private:
    static std::vector<std::string> withProgram(const std::string& path, std::vector<std::string> args) {
        args.insert(args.begin(), path);
        return args;
    }

    LineChild m_child;
    size_t m_next = 0;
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
