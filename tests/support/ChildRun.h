#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace taluvar::test {

// What a forked child wrote to its pipe, and how it ended.
struct ChildRun {
    std::string output;
    int status = -1;  // as waitpid gives it; -1 when the child could not be made

    // Runs body in a forked child with the write end of a pipe, reads all the
    // child writes there, then reaps it. The body ends the child itself
    // (_exit, a signal); one that returns exits with 125.
    [[nodiscard]] static ChildRun of(const std::function<void(int out)>& body) {
        ChildRun run;
        int fds[2];
        if (::pipe(fds) != 0) return run;
        pid_t child = ::fork();
        if (child < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return run;
        }
        if (child == 0) {
            ::close(fds[0]);
            body(fds[1]);
            ::_exit(125);
        }
        ::close(fds[1]);
        char buf[256];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) run.output.append(buf, size_t(n));
        ::close(fds[0]);
        if (::waitpid(child, &run.status, 0) != child) run.status = -1;
        return run;
    }

    [[nodiscard]] bool signalled(int sig) const {
        return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig;
    }
    [[nodiscard]] bool exited(int code) const {
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
    }
};

}  // namespace taluvar::test
