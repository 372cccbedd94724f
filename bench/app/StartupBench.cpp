// Noravel's start-up until its popover is on screen, and its resident memory
// then, against a bare Qt Widgets program showing one window, in the same run.
// Run inside scripts/with-session: without a system tray Noravel opens its
// popover as a window at once, which is the moment measured. It is onboarded,
// starts no brain and finds none, so nothing else runs but the application.
// Both programs start as on a desktop without a screen reader: the session's
// forced accessibility bridge is left out of their environment. Noravel logs
// the stages of its start-up, which are printed after the ratio.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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
    std::vector<double> shownMs;
};
// Noravel starting with no history and with a full one.
Measured noravelRuns, longHistoryRuns, bareRuns;

// ---- where Noravel's start-up goes

// Each stage Noravel marked in its log, in ms after the spawn, one entry a run.
struct Stages {
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> msAfterSpawn;
};
Stages noravelStages, longHistoryStages;

// The log's "start-up: STAGE at MS ms" lines, MS on the steady clock both processes share.
void readStages(const fs::path& log, Clock::time_point spawned, Stages& into) {
    const double spawnedMs = std::chrono::duration<double, std::milli>(spawned.time_since_epoch()).count();
    std::ifstream in(log);
    const std::string marker = "start-up: ";
    for (std::string line; std::getline(in, line);) {
        const size_t from = line.find(marker);
        const size_t at = line.rfind(" at ");
        if (from == std::string::npos || at == std::string::npos || at < from) continue;
        const std::string stage = line.substr(from + marker.size(), at - from - marker.size());
        double ms = 0;
        if (std::sscanf(line.c_str() + at, " at %lf ms", &ms) != 1) continue;
        if (!into.msAfterSpawn.count(stage)) into.order.push_back(stage);
        into.msAfterSpawn[stage].push_back(ms - spawnedMs);
    }
}

// One slow run out of ten does not move it.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t half = v.size() / 2;
    return v.size() % 2 ? v[half] : (v[half - 1] + v[half]) / 2;
}

// Each stage's median time after the spawn and the step from the one before,
// then the window on screen as the benchmark saw it, and the bare window's.
void printStages(const char* title, const Stages& stages, const Measured& runs) {
    if (stages.order.empty()) {
        std::printf("no start-up stages in Noravel's log\n");
        return;
    }
    std::printf("%s, ms after the spawn (median of %zu runs), and the step from the stage before:\n", title,
                runs.shownMs.size());
    double previous = 0;
    auto row = [&previous](const std::string& name, double ms) {
        std::printf("  %-32s %8.1f  %+7.1f\n", name.c_str(), ms, ms - previous);
        previous = ms;
    };
    // In time order: the window may be on screen before later stages of the log.
    std::vector<std::pair<double, std::string>> timed;
    for (const std::string& stage : stages.order)
        timed.emplace_back(median(stages.msAfterSpawn.at(stage)), stage);
    timed.emplace_back(median(runs.shownMs), "window on screen");
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [ms, stage] : timed) row(stage, ms);
    std::printf("  %-32s %8.1f\n", "bare Qt window on screen", median(bareRuns.shownMs));
}

// ----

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
    std::vector<std::string> env = desktopEnvironment();
    // The first of two entries of a name is the one a program reads.
    std::erase_if(env, [](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        return name == "HOME" || (name.rfind("XDG_", 0) == 0 && name.ends_with("_HOME"));
    });
    env.push_back("HOME=" + (root / "home").string());
    env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
    env.push_back("XDG_DATA_HOME=" + (root / "data").string());
    env.push_back("XDG_STATE_HOME=" + (root / "state").string());
    env.push_back("XDG_CACHE_HOME=" + (root / "cache").string());
    return env;
}

// Starts the program and waits until an ordinary window of it is on screen: the
// seconds that took, and the resident memory once it has settled.
// When it was started.
Clock::time_point launch(benchmark::State& state, const std::vector<std::string>& argv,
                         std::vector<std::string> env, Measured& into,
                         const std::string& logFile = "/dev/null") {
    SpawnOptions options{SpawnOptions::Detach::ownProcessGroup, std::move(env), logFile};
    Clock::time_point start = Clock::now();
    auto child = spawnProgram(argv, options);
    if (!child.ok()) {
        state.SkipWithError(child.error().message.c_str());
        return start;
    }
    pid_t pid = child.value().pid();
    bool shown = false;
    while (!shown && Clock::now() - start < std::chrono::seconds(20)) {
        auto windows = desktop().windows->onScreenWindows();
        if (windows) {
            // An ordinary application window: not one of the overlay's panels, which stay above.
            for (const auto& w : windows.value())
                shown = shown || (w.ownerPid == pid && w.onScreen && w.layer.value_or(0) == 0);
        }
        if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    into.shownMs.push_back(seconds * 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    into.rssKB.push_back(residentKB(pid));
    if (&into == &noravelRuns) noravelParts.push_back(memoryParts(pid));
    ::kill(-pid, SIGTERM);
    (void)child.value().waitForExit(std::chrono::seconds(10));
    if (!shown) {
        state.SkipWithError("no window showed within 20 s");
        return start;
    }
    state.SetIterationTime(seconds);
    return start;
}

// A history at its longest: 200 finished tasks of 12 steps each, newest first.
void writeLongHistory(const fs::path& root) {
    fs::create_directories(root / "data/Noravel");
    std::ofstream out(root / "data/Noravel/history.json");
    out << '[';
    for (int t = 0; t < 200; ++t) {
        const double started = 788000000.0 - t * 600;
        out << (t ? "," : "") << R"({"id":"task-)" << t
            << R"(","title":"Rename the report files in Documents )" << t << R"(","state":"done","started":)"
            << started << R"(,"ended":)" << started + 45
            << R"(,"mode":"background","notes":["Found 12 files","Renamed them"],"steps":[)";
        for (int c = 0; c < 12; ++c) {
            out << (c ? "," : "") << R"({"id":"c)" << t << '-' << c << R"(","line":"click \"Button )" << c
                << R"(\" in Files","text":"Click Button )" << c
                << R"( in Files","status":"done","ok":true,"via":"background","see":12.5,"send":3.1,)"
                << R"("think":850,"act":4.2,"app":30,"check":15})";
        }
        out << "]}";
    }
    out << ']';
}

void startNoravel(benchmark::State& state, bool longHistory, Measured& runs, Stages& stages) {
    for (auto _ : state) {
        state.PauseTiming();
        char pattern[] = "/tmp/noravel-startup.XXXXXX";
        fs::path root = ::mkdtemp(pattern);
        std::vector<std::string> env = noravelEnvironment(root);
        if (longHistory) writeLongHistory(root);
        env.push_back("NORAVEL_LOG=app.debug");
        state.ResumeTiming();
        Clock::time_point spawned =
            launch(state, {TALUVAR_NORAVEL}, std::move(env), runs, (root / "noravel.log").string());
        readStages(root / "noravel.log", spawned, stages);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
}

void BM_NoravelToPopover(benchmark::State& state) {
    startNoravel(state, false, noravelRuns, noravelStages);
}

void BM_NoravelWithLongHistoryToPopover(benchmark::State& state) {
    startNoravel(state, true, longHistoryRuns, longHistoryStages);
}

void BM_BareQtWindow(benchmark::State& state) {
    for (auto _ : state) launch(state, {TALUVAR_BARE_WINDOW}, desktopEnvironment(), bareRuns);
}

BENCHMARK(BM_BareQtWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoravelToPopover)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoravelWithLongHistoryToPopover)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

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
    reporter.printRatio("with a full history / bare Qt window", "BM_NoravelWithLongHistoryToPopover",
                        "BM_BareQtWindow");
    double n = mean(noravelRuns.rssKB), b = mean(bareRuns.rssKB);
    if (b > 0) {
        std::printf("resident memory: Noravel %.0f KiB, bare Qt window %.0f KiB: %.2fx\n", n, b, n / b);
    }
    printMemoryBreakdown(b);
    printStages("Noravel's start-up", noravelStages, noravelRuns);
    printStages("with a full history", longHistoryStages, longHistoryRuns);
    return 0;
}
