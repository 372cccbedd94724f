#include "client/runtime/Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/system/PrivateFiles.h"

extern char** environ;

namespace taluvar {

struct SpawnedProcess::State {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<int> status;
};

std::optional<int> SpawnedProcess::waitForExit(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_state->mutex);
    m_state->cv.wait_for(lock, timeout, [&] { return m_state->status.has_value(); });
    return m_state->status;
}

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

PlatformResult<SpawnedProcess> spawnProgram(const std::vector<std::string>& argv,
                                            const SpawnOptions& options) {
    if (argv.empty() || argv.front().empty()) return PlatformError{"no program to start"};
    std::vector<std::string> arguments = argv;
    std::vector<char*> argPointers = pointers(arguments);
    std::vector<std::string> environment = options.environment.value_or(std::vector<std::string>());
    std::vector<char*> envPointers = pointers(environment);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Our threads block signals for the signal thread, and the application may
    // ignore some; the child must inherit neither.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.detach == SpawnOptions::Detach::ownSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    int logFd = options.logFile.empty() ? -1 : PrivateFiles::createPrivateFile(options.logFile);
    if (logFd >= 0) {
        posix_spawn_file_actions_adddup2(&files, logFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&files, logFd, STDERR_FILENO);
    }

    char** env = options.environment ? envPointers.data() : environ;
    pid_t pid = 0;
    int rc = options.searchPath
                 ? posix_spawnp(&pid, argPointers.front(), &files, &attr, argPointers.data(), env)
                 : posix_spawn(&pid, argPointers.front(), &files, &attr, argPointers.data(), env);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (logFd >= 0) ::close(logFd);
    if (rc != 0) return PlatformError{std::strerror(rc)};

    auto state = std::make_shared<SpawnedProcess::State>();
    std::thread([pid, state] {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        int code = r < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::lock_guard lock(state->mutex);
        state->status = code;
        state->cv.notify_all();
    }).detach();
    return SpawnedProcess(pid, state);
}

bool programExists(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string full = end > start ? dirs.substr(start, end - start) : std::string(".");
        full.push_back('/');
        full.append(program);
        struct stat st {};
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace taluvar
