// Noravel's start-up until its popover is on screen, and its resident memory
// then, against a bare Qt Widgets program showing one window, in the same run.
// Run inside scripts/with-session: without a system tray Noravel opens its
// popover as a window at once, which is the moment measured. It is onboarded,
// starts no brain and finds none, so nothing else runs but the application.
// Both programs start as on a desktop without a screen reader: the session's
// forced accessibility bridge is left out of their environment.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/x11/X11Platform.h"
#include "client/runtime/MainThreadDispatcher.h"
#include "client/runtime/Spawn.h"
#include "support/TimingReporter.h"

#ifndef TALUVAR_NORAVEL
#error "TALUVAR_NORAVEL names the application"
#endif
#ifndef TALUVAR_BARE_WINDOW
#error "TALUVAR_BARE_WINDOW names the baseline program"
#endif

namespace {

using namespace taluvar;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class NoMainThread final : public MainThreadDispatcher {
  public:
    void post(std::function<void()>) override {}
};

struct Measured {
    std::vector<double> rssKB;
};
Measured noravelRuns, bareRuns;

Platform& desktop() {
    static Platform p = Platform::make(PlatformEnvironment::fromProcess(),
                                       {{"x11", x11Backend(std::make_shared<NoMainThread>())}});
    return p;
}

double residentKB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    }
    return 0;
}

// Where Noravel's resident memory is, from its smaps, in KiB.
struct MemoryParts {
    double tls = 0;           // libssl, libcrypto and Qt's TLS plugin
    double sharedStores = 0;  // shared-memory images: window backing stores, capture segments
    double heap = 0;          // the heap and anonymous mappings
    double files = 0;         // everything else: code and data of the program and its libraries
};
std::vector<MemoryParts> noravelParts;

MemoryParts memoryParts(pid_t pid) {
    MemoryParts parts;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string name;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind("Rss:", 0) == 0) {
            double kb = std::stod(line.substr(4));
            if (name.find("libssl") != std::string::npos || name.find("libcrypto.so") != std::string::npos ||
                name.find("opensslbackend") != std::string::npos)
                parts.tls += kb;
            else if (name.find("memfd:") != std::string::npos || name.find("SYSV") != std::string::npos)
                parts.sharedStores += kb;
            else if (name.empty() || name[0] == '[')
                parts.heap += kb;
            else
                parts.files += kb;
            continue;
        }
        // A mapping's first line: address range, permissions, offset, device, inode, name.
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        fields >> range >> perms >> offset >> device >> inode;
        if (range.empty() || range.back() == ':') continue;
        name.clear();
        std::getline(fields >> std::ws, name);
    }
    return parts;
}

void printMemoryBreakdown(double bareKB) {
    if (noravelParts.empty() || bareKB <= 0) return;
    MemoryParts sum;
    for (const MemoryParts& p : noravelParts) {
        sum.tls += p.tls;
        sum.sharedStores += p.sharedStores;
        sum.heap += p.heap;
        sum.files += p.files;
    }
    double n = static_cast<double>(noravelParts.size());
    std::printf("resident memory of Noravel by part (KiB, and as a share of the bare Qt window):\n");
    for (auto [label, kb] :
         {std::pair{"TLS libraries", sum.tls}, std::pair{"shared-memory images", sum.sharedStores},
          std::pair{"heap and anonymous", sum.heap}, std::pair{"files mapped", sum.files}})
        std::printf("  %-22s %8.0f  %.2fx\n", label, kb / n, kb / n / bareKB);
}

std::vector<std::string> desktopEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=", 0) != 0) env.push_back(entry);
    }
    return env;
}

// The environment of a first run on a fresh account: its own folders, onboarded,
// with a brain address nobody listens on and no brain to start.
std::vector<std::string> noravelEnvironment(const fs::path& root) {
    for (const char* f : {"home", "config/Noravel", "data", "state", "cache"})
        fs::create_directories(root / f);
    std::ofstream(root / "config/Noravel/settings.json")
        << R"({"onboarded": true, "autoStartBrain": false, "provider": "Demo", "model": "demo", )"
        << R"("mode": "dry-run", "brainURL": "ws://127.0.0.1:9/v1/session"})";
    const std::vector<std::pair<std::string, fs::path>> own = {{"HOME", root / "home"},
                                                               {"XDG_CONFIG_HOME", root / "config"},
                                                               {"XDG_DATA_HOME", root / "data"},
                                                               {"XDG_STATE_HOME", root / "state"},
                                                               {"XDG_CACHE_HOME", root / "cache"}};
    std::vector<std::string> env;
    // The session's own folders give way: of two entries, the first is the one read.
    for (std::string& entry : desktopEnvironment()) {
        std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(own.begin(), own.end(), [&](const auto& o) { return o.first == name; }))
            env.push_back(std::move(entry));
    }
    for (const auto& [name, folder] : own) env.push_back(name + "=" + folder.string());
    return env;
}

// Starts the program and waits until a window of it is on screen: the
// seconds that took, and the resident memory once it has settled.
void launch(benchmark::State& state, const std::vector<std::string>& argv, std::vector<std::string> env,
            Measured& into) {
    SpawnOptions options{SpawnOptions::Detach::ownProcessGroup, std::move(env), "/dev/null"};
    Clock::time_point start = Clock::now();
    auto child = spawnProgram(argv, options);
    if (!child.ok()) {
        state.SkipWithError(child.error().message.c_str());
        return;
    }
    pid_t pid = child.value().pid();
    bool shown = false;
    while (!shown && Clock::now() - start < std::chrono::seconds(20)) {
        auto windows = desktop().windows->onScreenWindows();
        if (windows) {
            for (const auto& w : windows.value()) shown = shown || (w.ownerPid == pid && w.onScreen);
        }
        if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    into.rssKB.push_back(residentKB(pid));
    if (&into == &noravelRuns) noravelParts.push_back(memoryParts(pid));
    ::kill(-pid, SIGTERM);
    (void)child.value().waitForExit(std::chrono::seconds(10));
    if (!shown) {
        state.SkipWithError("no window showed within 20 s");
        return;
    }
    state.SetIterationTime(seconds);
}

void BM_NoravelToPopover(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        char pattern[] = "/tmp/noravel-startup.XXXXXX";
        fs::path root = ::mkdtemp(pattern);
        state.ResumeTiming();
        launch(state, {TALUVAR_NORAVEL}, noravelEnvironment(root), noravelRuns);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
}

void BM_BareQtWindow(benchmark::State& state) {
    for (auto _ : state) launch(state, {TALUVAR_BARE_WINDOW}, desktopEnvironment(), bareRuns);
}

BENCHMARK(BM_BareQtWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoravelToPopover)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

double mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (desktop().unavailable) {
        std::fprintf(stderr, "startup bench: %s\n", desktop().unavailable->message.c_str());
        return 1;
    }
    taluvar::bench::TimingReporter reporter;
    reporter.run(argc, argv);
    reporter.printRatio("start-up to the popover / bare Qt window", "BM_NoravelToPopover", "BM_BareQtWindow");
    double n = mean(noravelRuns.rssKB), b = mean(bareRuns.rssKB);
    if (b > 0) {
        std::printf("resident memory: Noravel %.0f KiB, bare Qt window %.0f KiB: %.2fx\n", n, b, n / b);
    }
    printMemoryBreakdown(b);
    return 0;
}
