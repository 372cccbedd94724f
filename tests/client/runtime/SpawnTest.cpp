#include "client/runtime/Spawn.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/TemporaryFolder.h"

using namespace taluvar;
using namespace std::chrono_literals;

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program to its end and gives what it wrote to its log.
std::string runToEnd(const std::vector<std::string>& argv, SpawnOptions options,
                     const test::TemporaryFolder& folder) {
    options.logFile = (folder / "log").string();
    auto child = spawnProgram(argv, options);
    EXPECT_TRUE(child.ok()) << child.error().message;
    if (!child.ok()) return {};
    EXPECT_EQ(child.value().waitForExit(10s), 0);
    return readFile(folder / "log");
}

// The same for a shell script as the program (the script is the program
// here, not a way of starting one).
std::string run(const std::string& script, const std::vector<std::string>& arguments, SpawnOptions options,
                const test::TemporaryFolder& folder) {
    std::vector<std::string> argv = {"/bin/sh", "-c", script, "sh"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runToEnd(argv, std::move(options), folder);
}

// A signal set of /proc/PID/status, for the signals 1 to 31 (the C library
// keeps some real-time signals to itself).
uint64_t standardSignals(const std::string& status, const std::string& field) {
    size_t at = status.find(field + ":\t");
    if (at == std::string::npos) return ~0ull;
    return std::stoull(status.substr(at + field.size() + 2, 16), nullptr, 16) & 0x7FFFFFFFull;
}

// Process group and session of a process, from /proc.
std::pair<long, long> groupAndSession(const std::string& statLine) {
    std::istringstream fields(statLine.substr(statLine.rfind(')') + 1));
    char state = 0;
    long parent = 0, group = 0, session = 0;
    fields >> state >> parent >> group >> session;
    return {group, session};
}

}  // namespace

TEST(Spawn, ArgumentsArriveExactlyAsGivenWithNoShellBetween) {
    test::TemporaryFolder folder("spawn");
    const std::vector<std::string> arguments = {"two words", "$(id)", "; rm -rf x", "`id`", "*", ""};
    std::string out = run(R"(for a in "$@"; do printf '[%s]' "$a"; done)", arguments, {}, folder);
    EXPECT_EQ(out, "[two words][$(id)][; rm -rf x][`id`][*][]");
}

TEST(Spawn, StartsCleanWhateverThisProcessBlocksOrIgnores) {
    test::TemporaryFolder folder("spawn");
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGUSR2, &ignore, &old), 0);

    // Read by the started program itself (a shell blocks signals around its own forks).
    std::string status = runToEnd({"/bin/cat", "/proc/self/status"}, {}, folder);
    std::string input = runToEnd({"/usr/bin/readlink", "/proc/self/fd/0"}, {}, folder);

    sigaction(SIGUSR2, &old, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(standardSignals(status, "SigBlk"), 0u) << status;
    EXPECT_EQ(standardSignals(status, "SigIgn"), 0u) << status;
    EXPECT_EQ(input, "/dev/null\n");
}

TEST(Spawn, OwnSessionOrOwnProcessGroup) {
    test::TemporaryFolder folder("spawn");
    const long ourSession = getsid(0);
    for (SpawnOptions::Detach detach :
         {SpawnOptions::Detach::ownSession, SpawnOptions::Detach::ownProcessGroup}) {
        SCOPED_TRACE(static_cast<int>(detach));
        SpawnOptions options;
        options.detach = detach;
        std::string out = run("echo $$; cat /proc/$$/stat", {}, options, folder);
        std::istringstream lines(out);
        long pid = 0;
        std::string stat;
        lines >> pid;
        lines.ignore();
        std::getline(lines, stat);
        auto [group, session] = groupAndSession(stat);
        EXPECT_EQ(group, pid);
        if (detach == SpawnOptions::Detach::ownSession)
            EXPECT_EQ(session, pid);
        else
            EXPECT_EQ(session, ourSession);
    }
}

TEST(Spawn, TheEnvironmentIsExactlyTheOneGiven) {
    test::TemporaryFolder folder("spawn");
    SpawnOptions options;
    options.environment = std::vector<std::string>{"ONLY=this one", "ALSO="};
    EXPECT_EQ(runToEnd({"/usr/bin/env"}, options, folder), "ONLY=this one\nALSO=\n");
}

TEST(Spawn, TheLogIsEmptiedAndOwnerOnly) {
    test::TemporaryFolder folder("spawn");
    std::ofstream(folder / "log") << "an earlier run, much longer than this one\n";
    std::filesystem::permissions(folder / "log", std::filesystem::perms(0644));
    EXPECT_EQ(run("echo out; echo err >&2", {}, {}, folder), "out\nerr\n");
    struct stat info {};
    ASSERT_EQ(stat((folder / "log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Spawn, ExitStatusAndSignalsAreReported) {
    auto exits = spawnProgram({"/bin/sh", "-c", "exit 3"});
    ASSERT_TRUE(exits.ok());
    EXPECT_EQ(exits.value().waitForExit(10s), 3);
    EXPECT_FALSE(exits.value().running());

    auto sleeps = spawnProgram({"sleep", "30"});
    ASSERT_TRUE(sleeps.ok());
    EXPECT_TRUE(sleeps.value().running());
    EXPECT_EQ(sleeps.value().waitForExit(0ms), std::nullopt);
    ASSERT_EQ(kill(sleeps.value().pid(), SIGKILL), 0);
    EXPECT_EQ(sleeps.value().waitForExit(10s), 128 + SIGKILL);
}

TEST(Spawn, ProgramsThatCannotStartSayWhy) {
    EXPECT_EQ(spawnProgram({}).error().message, "no program to start");
    EXPECT_EQ(spawnProgram({""}).error().message, "no program to start");
    EXPECT_EQ(spawnProgram({"/nonexistent/program"}).error().message, "No such file or directory");
    EXPECT_EQ(spawnProgram({"no-such-program-anywhere"}).error().message, "No such file or directory");
    SpawnOptions exact;
    exact.searchPath = false;
    EXPECT_EQ(spawnProgram({"sh", "-c", "true"}, exact).error().message, "No such file or directory");
    EXPECT_TRUE(spawnProgram({"sh", "-c", "true"}).ok());

    EXPECT_TRUE(programExists("sh"));
    EXPECT_TRUE(programExists("/bin/sh"));
    EXPECT_FALSE(programExists("no-such-program-anywhere"));
    EXPECT_FALSE(programExists("/etc/passwd"));
    EXPECT_FALSE(programExists(""));
}
