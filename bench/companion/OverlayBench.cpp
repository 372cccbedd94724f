// CPU time of the overlay per second of wall time on the X display (run it on
// a 1920 x 1080 Xvfb): an idle buddy at rest, and a busy one flying back and
// forth with a say bubble typing, against the same run's empty Qt event loop
// with the same 60 Hz timer. Each iteration runs the event loop for one second
// and reports the process's own CPU seconds of it.
#include <benchmark/benchmark.h>
#include <time.h>

#include "support/TimingReporter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11OverlaySurfaces.h"
#include "companion/model/BuddyModel.h"
#include "companion/model/RecordingAnnouncements.h"
#include "companion/model/SettableAccessibilityOptions.h"
#include "companion/model/SteadyMediaClock.h"
#include "companion/view/OverlayController.h"
#include "companion/view/PaletteAppearance.h"

using namespace taluvar;

namespace {

constexpr int secondMs = 1000;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One of the process's resident memory figures, kilobytes: all of it, or
// its shared memory (where the panels' backing stores live).
long residentKB(const std::string& which = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == which) {
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// What showing the idle overlay added to the resident memory, kilobytes.
std::optional<long> overlayResidentKB, overlaySharedKB;

// One second of the real event loop; the CPU seconds it took.
double runOneSecond() {
    QEventLoop loop;
    QTimer::singleShot(secondMs, &loop, &QEventLoop::quit);
    double before = cpuSeconds();
    loop.exec();
    return cpuSeconds() - before;
}

struct Overlay {
    std::shared_ptr<X11Connection> conn = X11Connection::open().value();
    X11DisplaySource displays{conn};
    std::shared_ptr<X11OverlaySurfaces> surfaces = X11OverlaySurfaces::create().value();
    SteadyMediaClock clock;
    SettableAccessibilityOptions options;
    PaletteAppearance appearance;
    RecordingAnnouncements announcements;
    BuddyModel model{BuddyModel::Services{clock, options, announcements, nullptr, std::nullopt}};
    OverlayController controller{model, {*surfaces, displays, clock, appearance, options}};

    // The frame steps run: each writes the pose once.
    int steps = 0;

    Overlay() {
        model.addObserver(
            [this](BuddyModel::Field field) { steps += field == BuddyModel::Field::pose ? 1 : 0; });
        controller.show();
    }
};

// Frame steps a second of each overlay benchmark.
std::optional<double> idleSteps, busySteps;

void BM_EmptyLoop(benchmark::State& state) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(OverlayController::stepIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start();
    for (auto _ : state) state.SetIterationTime(runOneSecond());
}

void BM_IdleOverlay(benchmark::State& state) {
    long before = residentKB(), sharedBefore = residentKB("RssShmem:");
    Overlay overlay;
    // Settle first: the first frames paint the whole figure and the shape.
    runOneSecond();
    overlayResidentKB = residentKB() - before;
    overlaySharedKB = residentKB("RssShmem:") - sharedBefore;
    int steps = overlay.steps, seconds = 0;
    for (auto _ : state) {
        state.SetIterationTime(runOneSecond());
        ++seconds;
    }
    idleSteps = static_cast<double>(overlay.steps - steps) / seconds;
}

void BM_BusyOverlay(benchmark::State& state) {
    Overlay overlay;
    overlay.model.setLabel("Working", std::string("Opening the privacy settings"));
    const std::string line =
        "I found the settings page and I am opening the privacy section to turn the option off for you.";
    bool right = true;
    // Back and forth across the screen, a new bubble with every flight.
    std::function<void()> next = [&] {
        right = !right;
        overlay.model.say(line);
        overlay.model.fly(right ? Point{1500, 700} : Point{300, 250}, [&] { next(); });
    };
    next();
    runOneSecond();
    int steps = overlay.steps, seconds = 0;
    for (auto _ : state) {
        state.SetIterationTime(runOneSecond());
        ++seconds;
    }
    busySteps = static_cast<double>(overlay.steps - steps) / seconds;
}

BENCHMARK(BM_EmptyLoop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleOverlay)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyOverlay)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each reported time is the milliseconds of CPU in one second of wall time.
    auto base = reporter.time("BM_EmptyLoop"), idle = reporter.time("BM_IdleOverlay"),
         busy = reporter.time("BM_BusyOverlay");
    if (base && idle && busy) {
        std::printf("CPU of one core: empty loop %.2f %%, idle overlay %.2f %%, busy overlay %.2f %%\n",
                    *base / 10, *idle / 10, *busy / 10);
        std::printf("above the empty loop: idle %.2f %% (target 0.3 %%), busy %.2f %% (target 5 %%)\n",
                    (*idle - *base) / 10, (*busy - *base) / 10);
    }
    if (idleSteps && busySteps)
        std::printf("frame steps a second: idle %.1f, busy %.1f\n", *idleSteps, *busySteps);
    if (overlayResidentKB && overlaySharedKB)
        std::printf("resident memory added by the shown overlay: %.1f MB, of which shared %.1f MB\n",
                    static_cast<double>(*overlayResidentKB) / 1024,
                    static_cast<double>(*overlaySharedKB) / 1024);
    reporter.printRatio("idle overlay / empty loop", "BM_IdleOverlay", "BM_EmptyLoop");
    reporter.printRatio("busy overlay / empty loop", "BM_BusyOverlay", "BM_EmptyLoop");
    benchmark::Shutdown();
    return 0;
}
