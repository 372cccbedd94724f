#include "client/brain/BrainProcess.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FreePort.h"
#include "support/PumpedDispatcher.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

using namespace taluvar;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int freePort() {
    int port = test::freePort();
    EXPECT_NE(port, 0) << "no loopback port could be bound";
    return port;
}

// A socket bound to the port; it accepts connections only when listening.
struct PortHolder {
    int fd = -1;
    PortHolder(int port, bool listens) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        if (listens) {
            EXPECT_EQ(listen(fd, 8), 0);
        }
    }
    ~PortHolder() { close(fd); }
};

bool processGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// A listening stand-in: records each launch (pid, arguments, chosen variables)
// in launches.log beside it, then serves connections until it is signalled.
const char* listenerSource = R"PY(#!/usr/bin/python3
import json, os, socket, sys
args = sys.argv[1:]
host, port = args[args.index("--host") + 1], int(args[args.index("--port") + 1])
record = {"pid": os.getpid(), "args": args,
          "env": {k: os.environ.get(k) for k in ("PYTHONUNBUFFERED", "TEST_KEY", "EMPTY_KEY", "INHERITED")}}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "launches.log"), "a") as log:
    log.write(json.dumps(record) + "\n")
s = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((host, port))
s.listen(8)
print("listening", flush=True)
while True:
    s.accept()[0].close()
)PY";

// The listener, except that SIGUSR1 makes it stop listening and hang on, alive:
// a brain that no longer answers.
std::string deafeningSource() {
    std::string source = listenerSource;
    const std::string loop = "while True:\n    s.accept()[0].close()\n";
    source.replace(source.find(loop), loop.size(),
                   "import signal, time\n"
                   "def deafen(*_):\n"
                   "    s.close()\n"
                   "    while True: time.sleep(60)\n"
                   "signal.signal(signal.SIGUSR1, deafen)\n" +
                       loop);
    return source;
}

class BrainProcessTest : public ::testing::Test {
  protected:
    test::TemporaryFolder folder{"brainproc"};
    const fs::path dir = folder.path();
    test::PumpedDispatcher main;

    fs::path script(const std::string& name, const std::string& body) {
        fs::path path = dir / name;
        std::ofstream(path) << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    BrainProcess::Settings settingsFor(const fs::path& python, double startTimeoutS = 10) {
        BrainProcess::Settings settings;
        settings.install = BrainLaunch::Install{python.string(), std::nullopt};
        settings.bundlePath = (dir / "no" / "bundle" / "here" / "App").string();
        settings.logPath = (dir / "state" / "Noravel" / "brain.log").string();
        settings.startTimeout = std::chrono::duration<double>(startTimeoutS);
        settings.stopGrace = 0.4s;
        return settings;
    }

    BrainProcess::Outcome ensure(BrainProcess& brain, const std::string& url, const std::string& spec,
                                 const std::map<std::string, std::string>& keys = {}) {
        std::optional<BrainProcess::Outcome> outcome;
        brain.ensure(url, spec, keys, [&](BrainProcess::Outcome o) { outcome = std::move(o); });
        EXPECT_FALSE(outcome) << "done must not run inline";
        EXPECT_TRUE(main.runNext());
        return outcome.value_or(BrainProcess::Outcome::failed("<no outcome>"));
    }

    std::vector<std::string> launches() {
        std::vector<std::string> lines;
        std::istringstream in(readFile(dir / "launches.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::string url(int port, const std::string& host = "127.0.0.1") {
        return "ws://" + host + ":" + std::to_string(port) + "/v1/session";
    }
};

}  // namespace

TEST_F(BrainProcessTest, RemoteAddressIsNeverStarted) {
    BrainProcess brain(main, settingsFor(script("brain", listenerSource)));
    EXPECT_EQ(ensure(brain, "ws://192.168.1.20:8765/v1/session", "fake:demo"),
              BrainProcess::Outcome::alreadyRunning());
    EXPECT_FALSE(fs::exists(dir / "launches.log"));
    EXPECT_FALSE(brain.process());
}

TEST_F(BrainProcessTest, StartsWithKeysInTheEnvironmentThenReusesAndRestartsOnSpecChange) {
    test::ScopedEnvironment env;
    env.set("INHERITED", "from the app");
    env.set("PYTHONUNBUFFERED", "0");
    BrainProcess brain(main, settingsFor(script("brain", listenerSource)));
    int port = freePort();

    EXPECT_EQ(ensure(brain, url(port), "openai:gpt-6-luna",
                     {{"TEST_KEY", "secret"}, {"EMPTY_KEY", ""}, {"PYTHONUNBUFFERED", "0"}}),
              BrainProcess::Outcome::started());
    ASSERT_TRUE(brain.process());
    pid_t first = *brain.process();
    EXPECT_TRUE(brain.running());
    EXPECT_EQ(brain.spec(), "openai:gpt-6-luna");
    ASSERT_EQ(launches().size(), 1u);
    const std::string launch = launches()[0];
    EXPECT_NE(launch.find(R"("PYTHONUNBUFFERED": "1")"), std::string::npos) << launch;
    EXPECT_NE(launch.find(R"("TEST_KEY": "secret")"), std::string::npos) << launch;
    EXPECT_NE(launch.find(R"("EMPTY_KEY": null)"), std::string::npos) << launch;
    EXPECT_NE(launch.find(R"("INHERITED": "from the app")"), std::string::npos) << launch;
    EXPECT_NE(launch.find(R"("args": ["-m", "taluvar.cli", "serve", "--host", "127.0.0.1", "--port", ")" +
                          std::to_string(port) + R"(", "--provider", "openai:gpt-6-luna"])"),
              std::string::npos)
        << launch;

    // Same spec, brain answering: nothing new is launched.
    EXPECT_EQ(ensure(brain, url(port), "openai:gpt-6-luna"), BrainProcess::Outcome::started());
    EXPECT_EQ(launches().size(), 1u);
    EXPECT_EQ(brain.process(), first);

    // Another spec: the old brain is gone before the new one is launched.
    EXPECT_EQ(ensure(brain, url(port), "anthropic:claude-haiku-5-5"), BrainProcess::Outcome::started());
    EXPECT_EQ(launches().size(), 2u);
    EXPECT_TRUE(processGone(first));
    EXPECT_NE(brain.process(), first);
    EXPECT_EQ(brain.spec(), "anthropic:claude-haiku-5-5");

    brain.stop();
    EXPECT_FALSE(brain.process());
    EXPECT_FALSE(brain.spec());
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", port));
}

TEST_F(BrainProcessTest, AnotherProgramOnThePortIsUsedNotReplaced) {
    int port = freePort();
    PortHolder other(port, true);
    BrainProcess brain(main, settingsFor(script("brain", listenerSource)));
    EXPECT_EQ(ensure(brain, url(port), "fake:demo"), BrainProcess::Outcome::alreadyRunning());
    EXPECT_FALSE(fs::exists(dir / "launches.log"));
}

TEST_F(BrainProcessTest, BrainThatExitsAtOnceIsExplainedFromItsOwnLog) {
    auto settings = settingsFor(script("brain",
                                       "#!/bin/sh\necho 'starting'\necho 'fatal: no key for the brain' >&2\n"
                                       "exit 3\n"));
    fs::create_directories(dir / "state" / "Noravel");
    std::ofstream(settings.logPath) << "ModuleNotFoundError from an earlier start\n";
    BrainProcess brain(main, settings);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ensure(brain, url(freePort()), "fake:demo"),
              BrainProcess::Outcome::failed("The brain stopped: fatal: no key for the brain"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_FALSE(brain.process());
    EXPECT_FALSE(brain.spec());

    struct stat info {};
    ASSERT_EQ(stat(settings.logPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir / "state" / "Noravel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(BrainProcessTest, LogIsCreatedPrivateEvenOverAnOpenOne) {
    auto settings = settingsFor(script("brain", "#!/bin/sh\nexit 1\n"));
    fs::create_directories(dir / "state" / "Noravel");
    std::ofstream(settings.logPath) << "old\n";
    fs::permissions(settings.logPath, fs::perms(0644));
    BrainProcess brain(main, settings);
    EXPECT_EQ(ensure(brain, url(freePort()), "fake:demo").kind, BrainProcess::Outcome::Kind::failed);
    struct stat info {};
    ASSERT_EQ(stat(settings.logPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(settings.logPath), "");
}

TEST_F(BrainProcessTest, BrainThatNeverListensIsStoppedAtTheTimeout) {
    fs::path pidFile = dir / "pid";
    auto settings = settingsFor(script("brain", "#!/bin/sh\necho $$ > '" + pidFile.string() +
                                                    "'\necho 'warming up'\nexec sleep 60\n"),
                                0.6);
    BrainProcess brain(main, settings);
    EXPECT_EQ(ensure(brain, url(freePort()), "fake:demo"),
              BrainProcess::Outcome::failed("The brain stopped: warming up"));
    pid_t pid = std::stoi(readFile(pidFile));
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(brain.process());
}

TEST_F(BrainProcessTest, BrainThatIgnoresTerminateIsKilledAfterTheGrace) {
    // A shell that ignores SIGTERM and keeps a listening child: both must go.
    fs::path listener = script("listener", listenerSource);
    fs::path brainScript = script("brain", "#!/bin/sh\ntrap '' TERM\n'" + listener.string() +
                                               "' \"$@\" &\nwhile :; do sleep 0.05; done\n");
    BrainProcess brain(main, settingsFor(brainScript));
    int port = freePort();
    EXPECT_EQ(ensure(brain, url(port), "fake:demo"), BrainProcess::Outcome::started());
    pid_t leader = *brain.process();
    auto before = std::chrono::steady_clock::now();
    brain.stop();
    auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, 350ms);
    EXPECT_LT(took, 5s);
    EXPECT_TRUE(processGone(leader));
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", port));
    EXPECT_FALSE(brain.process());
}

TEST_F(BrainProcessTest, HeldBrainThatNoLongerAnswersIsStoppedBeforeTheNextStart) {
    BrainProcess brain(main, settingsFor(script("brain", deafeningSource())));
    int port = freePort();
    ASSERT_EQ(ensure(brain, url(port), "fake:demo"), BrainProcess::Outcome::started());
    pid_t deaf = *brain.process();
    ASSERT_EQ(kill(deaf, SIGUSR1), 0);
    for (int i = 0; i < 250 && BrainProcess::listening("127.0.0.1", port); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(BrainProcess::listening("127.0.0.1", port));
    ASSERT_TRUE(brain.running());

    // Same spec, alive, silent: it goes before a new brain takes its place.
    EXPECT_EQ(ensure(brain, url(port), "fake:demo"), BrainProcess::Outcome::started());
    EXPECT_EQ(launches().size(), 2u);
    EXPECT_TRUE(processGone(deaf));
    EXPECT_NE(brain.process(), deaf);
    brain.stop();
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", port));
    if (!processGone(deaf)) (void)kill(-deaf, SIGKILL);  // no orphan outlives a failed test
}

TEST_F(BrainProcessTest, StopGivesUpOnABrainThatOutlastsTheKillInTime) {
    // A brain that ignores its signals: the wait after the kill is bounded.
    fs::path brainScript =
        script("brain", "#!/bin/sh\ntrap '' TERM\n'" + script("listener", listenerSource).string() +
                            "' \"$@\" &\nwhile :; do sleep 0.05; done\n");
    auto settings = settingsFor(brainScript);
    std::vector<int> signals;
    settings.signalGroup = [&signals](pid_t group, int signal) {
        signals.push_back(signal);
        if (signal != SIGKILL) (void)kill(-group, signal);  // the kill does not take
    };
    settings.killTimeout = 0.3s;
    BrainProcess brain(main, settings);
    int port = freePort();
    ASSERT_EQ(ensure(brain, url(port), "fake:demo"), BrainProcess::Outcome::started());
    pid_t leader = *brain.process();
    auto before = std::chrono::steady_clock::now();
    brain.stop();
    auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, 650ms);  // the terminate grace, then the kill's
    EXPECT_LT(took, 3s);
    EXPECT_EQ(signals, (std::vector<int>{SIGTERM, SIGKILL}));
    EXPECT_FALSE(brain.process());
    EXPECT_FALSE(processGone(leader));
    (void)kill(-leader, SIGKILL);
    for (int i = 0; i < 250 && !processGone(leader); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(processGone(leader));
}

TEST_F(BrainProcessTest, StopWithNoBrainReturnsAtOnce) {
    BrainProcess brain(main, settingsFor(script("brain", listenerSource)));
    auto before = std::chrono::steady_clock::now();
    brain.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 200ms);
}

TEST_F(BrainProcessTest, GrandchildOfADeadRunnerDoesNotPassForTheNewSpec) {
    // A runner that starts the brain and exits itself, as a runner may on a signal.
    fs::path listener = script("listener", listenerSource);
    fs::path runner = script("brain", "#!/bin/sh\n'" + listener.string() + "' \"$@\" &\nsleep 0.3\nexit 0\n");
    BrainProcess brain(main, settingsFor(runner));
    int port = freePort();
    EXPECT_EQ(ensure(brain, url(port), "openai:gpt-6-luna"), BrainProcess::Outcome::started());
    // Wait for the runner to exit, leaving its child on the port.
    for (int i = 0; i < 100 && brain.running(); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(brain.running());
    ASSERT_TRUE(BrainProcess::listening("127.0.0.1", port));

    EXPECT_EQ(ensure(brain, url(port), "anthropic:claude-haiku-5-5"), BrainProcess::Outcome::started());
    auto all = launches();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[1].find("anthropic:claude-haiku-5-5"), std::string::npos);
    brain.stop();
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", port));
}

TEST_F(BrainProcessTest, PortTakenIsExplained) {
    int port = freePort();
    PortHolder holder(port, false);  // bound, not accepting: the probe stays silent
    const char* binder = R"PY(#!/usr/bin/python3
import socket, sys
args = sys.argv[1:]
socket.socket().bind((args[args.index("--host") + 1], int(args[args.index("--port") + 1])))
)PY";
    BrainProcess brain(main, settingsFor(script("brain", binder)));
    EXPECT_EQ(
        ensure(brain, url(port), "fake:demo"),
        BrainProcess::Outcome::failed("Port " + std::to_string(port) +
                                      " is taken by another program. Quit it, or change the brain URL in "
                                      "Settings."));
}

TEST_F(BrainProcessTest, LaunchFailuresAndMissingInstall) {
    BrainProcess::Settings notInstalled = settingsFor("/nonexistent/python");
    BrainProcess missing(main, notInstalled);
    EXPECT_EQ(ensure(missing, url(freePort()), "fake:demo"),
              BrainProcess::Outcome::failed(
                  "Noravel could not find its brain. In the Noravel folder, run: make app"));

    fs::path notExecutable = dir / "plain";
    std::ofstream(notExecutable) << "not a program\n";
    fs::permissions(notExecutable, fs::perms(0600));
    BrainProcess broken(main, settingsFor(notExecutable));
    EXPECT_EQ(ensure(broken, url(freePort()), "fake:demo"),
              BrainProcess::Outcome::failed("Could not start the brain (" + notExecutable.string() +
                                            "): Permission denied"));
    EXPECT_FALSE(broken.process());
}

TEST_F(BrainProcessTest, ProbeDialsTheHostsOwnFamily) {
    int port = freePort();
    int fd = socket(AF_INET6, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int yes = 1;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof(yes));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    EXPECT_TRUE(BrainProcess::listening("::1", port));
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", port));
    close(fd);
    EXPECT_FALSE(BrainProcess::listening("::1", port));
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", 70000));
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", -1));
    EXPECT_FALSE(BrainProcess::listening("not-an-address", port));
}

TEST_F(BrainProcessTest, IPv6BrainIsStartedAndFound) {
    BrainProcess brain(main, settingsFor(script("brain", listenerSource)));
    int port = freePort();
    EXPECT_EQ(ensure(brain, url(port, "[::1]"), "fake:demo"), BrainProcess::Outcome::started());
    ASSERT_EQ(launches().size(), 1u);
    EXPECT_NE(launches()[0].find(R"("--host", "::1")"), std::string::npos);
    EXPECT_EQ(ensure(brain, url(port, "[::1]"), "fake:demo"), BrainProcess::Outcome::started());
    EXPECT_EQ(launches().size(), 1u);
    brain.stop();
}

TEST_F(BrainProcessTest, TwoEnsuresAreServedInOrder) {
    BrainProcess brain(main, settingsFor(script("brain", listenerSource)));
    int port = freePort();
    std::vector<BrainProcess::Outcome> outcomes;
    brain.ensure(url(port), "fake:demo", {}, [&](BrainProcess::Outcome o) { outcomes.push_back(o); });
    brain.ensure("ws://example.com/v1/session", "fake:demo", {},
                 [&](BrainProcess::Outcome o) { outcomes.push_back(o); });
    brain.ensure(url(port), "fake:demo", {}, [&](BrainProcess::Outcome o) { outcomes.push_back(o); });
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(main.runNext());
    // The remote one answers first: it never waits for the queue.
    EXPECT_EQ(outcomes, (std::vector{BrainProcess::Outcome::alreadyRunning(),
                                     BrainProcess::Outcome::started(), BrainProcess::Outcome::started()}));
    EXPECT_EQ(launches().size(), 1u);
    brain.stop();
}

TEST(BrainProcessPaths, FollowTheXdgFolders) {
    test::TemporaryFolder root("brainxdg");
    test::ScopedEnvironment env;
    env.set("XDG_DATA_HOME", (root / "data").string());
    env.set("XDG_STATE_HOME", (root / "state").string());
    EXPECT_EQ(BrainProcess::installPath(), (root / "data" / "Noravel" / "brain.json").string());
    EXPECT_FALSE(BrainProcess::readInstall());
    fs::create_directories(root / "data" / "Noravel");
    std::ofstream(root / "data" / "Noravel" / "brain.json") << R"({"python":"/p","root":"/r"})";
    EXPECT_EQ(BrainProcess::readInstall(), (BrainLaunch::Install{"/p", "/r"}));
    std::ofstream(root / "data" / "Noravel" / "brain.json") << "{broken";
    EXPECT_FALSE(BrainProcess::readInstall());

    EXPECT_EQ(BrainProcess::defaultLogPath(), (root / "state" / "Noravel" / "brain.log").string());
    struct stat info {};
    ASSERT_EQ(stat((root / "state" / "Noravel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    env.set("XDG_DATA_HOME", "relative/ignored");
    env.set("HOME", root.path().string());
    EXPECT_EQ(BrainProcess::installPath(), (root / ".local" / "share" / "Noravel" / "brain.json").string());
    auto uv = BrainProcess::defaultUvCandidates();
    EXPECT_EQ(uv, (std::vector<std::string>{(root / ".local/bin/uv").string(), "/usr/local/bin/uv",
                                            "/usr/bin/uv", (root / ".cargo/bin/uv").string()}));
}
