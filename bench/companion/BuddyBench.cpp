// Times one frame step of a busy buddy (flying, a say bubble typing, 20 ink
// marks, a ripple, an observer as the overlay has) against an empty loop and
// an idle buddy, measured in the same run.
#include <benchmark/benchmark.h>

#include "support/TimingReporter.h"

#include <cstdio>
#include <string>

#include "companion/model/BuddyModel.h"
#include "companion/model/ManualMediaClock.h"
#include "companion/model/RecordingAnnouncements.h"
#include "companion/model/SettableAccessibilityOptions.h"

using namespace taluvar;

namespace {

constexpr double frame = 1.0 / 60;

struct Rig {
    ManualMediaClock clock{1000};
    SettableAccessibilityOptions options;
    RecordingAnnouncements announcements;
    BuddyModel model{BuddyModel::Services{clock, options, announcements, {}, Point{400, 300}}};
    size_t notified = 0;

    Rig() {
        model.addObserver([this](BuddyModel::Field) { ++notified; });
    }
};

// The loop every benchmark below runs, with nothing in it but the clock.
void BM_EmptyLoop(benchmark::State& state) {
    ManualMediaClock clock(1000);
    double t = 1000;
    for (auto _ : state) {
        t += frame;
        clock.set(t);
        benchmark::DoNotOptimize(clock.now());
    }
}

void BM_IdleStep(benchmark::State& state) {
    Rig rig;
    double t = 1000;
    for (auto _ : state) {
        t += frame;
        rig.clock.set(t);
        rig.model.advance(Point{600, 400}, t);
    }
    benchmark::DoNotOptimize(rig.notified);
}

void BM_BusyStep(benchmark::State& state) {
    Rig rig;
    const std::string line =
        "I found the settings page and I am opening the privacy section to turn the option off for you.";
    for (int i = 0; i < 20; ++i)
        rig.model.draw(BuddyModel::Ink{BuddyModel::Ink::newID(), i % 2 ? "circle" : "box",
                                       Rect(10.0 * i, 20, 40, 40), Color{0, 0.5, 1, 1}, 1e12});
    rig.model.setMicLevel(0.7);
    double t = 1000;
    int landings = 0;
    int legs = 0;
    for (auto _ : state) {
        t += frame;
        rig.clock.set(t);
        // Keep everything busy: a new leg when one lands, a new line when one
        // fades, a new ripple when one clears.
        if (rig.model.pose().trail.empty() && legs == landings) {
            ++legs;
            rig.model.fly(legs % 2 ? Point{1200, 700} : Point{200, 150}, [&landings] { ++landings; });
        }
        if (!rig.model.bubble()) rig.model.say(line);
        if (!rig.model.ripple()) rig.model.clickRipple(Point{500, 500});
        rig.model.advance(Point{600, 400}, t);
    }
    benchmark::DoNotOptimize(rig.notified);
    if (rig.model.ink().size() != 20) state.SkipWithError("ink marks expired");
    state.counters["legs"] = legs;
}

BENCHMARK(BM_EmptyLoop);
BENCHMARK(BM_IdleStep);
BENCHMARK(BM_BusyStep);

}  // namespace

int main(int argc, char** argv) {
    taluvar::bench::TimingReporter reporter;
    reporter.run(argc, argv);
    auto baseline = reporter.time("BM_EmptyLoop");
    for (const std::string& name : reporter.names()) {
        double ns = *reporter.time(name);
        std::printf("%-14s %10.1f ns per step", name.c_str(), ns);
        if (baseline && *baseline > 0) std::printf("   %8.1fx the empty loop", ns / *baseline);
        // 60 steps a second: the share of one core the step takes.
        std::printf("   %.4f %% of a core at 60 Hz\n", ns * 60 / 1e9 * 100);
    }
    return 0;
}
