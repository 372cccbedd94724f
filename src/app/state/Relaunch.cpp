#include "app/state/Relaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <ctime>

extern char** environ;

namespace taluvar {

namespace {

std::vector<char*> argumentVector(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::optional<std::string> spawnAfterThisProcess(const std::vector<std::string>& argv, int waitMs) {
    if (argv.empty() || argv.front().empty()) return std::string("no program to start");
    if (::access(argv.front().c_str(), X_OK) != 0) return argv.front() + ": " + std::strerror(errno);
    std::vector<char*> args = argumentVector(argv);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::string("no pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return std::string("cannot fork: ") + std::strerror(error);
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here. The copies of this
        // process's descriptors go first, its display connections among them,
        // so that its end lets go of everything it holds.
        ::setsid();
        const auto waitEnd = static_cast<unsigned>(ends[0]);
        if (waitEnd < 3) {
            ::close_range(3, ~0U, 0);
        } else {
            if (waitEnd > 3) ::close_range(3, waitEnd - 1, 0);
            ::close_range(waitEnd + 1, ~0U, 0);
        }
        // The write end closes when this process has ended.
        pollfd ended{ends[0], POLLIN, 0};
        const int64_t deadline = monotonicMs() + waitMs;
        for (int64_t left = waitMs; left > 0; left = deadline - monotonicMs()) {
            if (::poll(&ended, 1, static_cast<int>(left)) >= 0 || errno != EINTR) break;
        }
        ::execve(args[0], args.data(), environ);
        ::_exit(127);
    }
    // The write end stays open, unseen by any other child, until this process ends.
    ::close(ends[0]);
    return std::nullopt;
}

std::optional<std::string> relaunchThisApplication() {
    if (!QCoreApplication::instance()) return std::string("no application object");
    std::vector<std::string> argv{QCoreApplication::applicationFilePath().toStdString()};
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) argv.push_back(arguments[i].toStdString());
    return spawnAfterThisProcess(argv, relaunchWaitMs);
}

}  // namespace taluvar
