// The cost of one "click X Y" from execute() until the server has taken the
// events, against a bare XTest motion and button round trip in the same run.
#include <benchmark/benchmark.h>

#include <xcb/xtest.h>
#include "support/TimingReporter.h"

#include <cstdio>
#include <map>
#include <memory>

#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11InputInjector.h"
#include "backends/x11/X11WindowList.h"
#include "client/act/Executor.h"
#include "client/input/NativeEventPoster.h"

namespace {

using namespace taluvar;

std::shared_ptr<X11Connection> connection() {
    static std::shared_ptr<X11Connection> conn = [] {
        auto c = X11Connection::open();
        if (!c) {
            std::fprintf(stderr, "%s\n", c.error().message.c_str());
            std::exit(1);
        }
        return c.value();
    }();
    return conn;
}

void BM_BareXTestClick(benchmark::State& state) {
    auto conn = X11Connection::open().value();
    xcb_connection_t* c = conn->get();
    int16_t x = 400;
    for (auto _ : state) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, conn->root(), x, 300, 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        x = x == 400 ? 401 : 400;
    }
}

void BM_ExecuteClick(benchmark::State& state) {
    auto conn = connection();
    auto injector = X11InputInjector::create(std::make_shared<PostedEvents>()).value();
    auto displays = std::make_shared<X11DisplaySource>(conn);
    auto poster = std::make_shared<NativeEventPoster>(
        injector, std::make_shared<X11WindowList>(conn), [] { return std::optional<Point>(); },
        std::make_shared<KeyboardLayout>());
    SessionClock clock;
    Executor ex(InputMode::drive, std::nullopt, poster, clock);
    double w = conn->screen()->width_in_pixels, h = conn->screen()->height_in_pixels;
    Mapping screen(int64_t(w), int64_t(h), DisplayGeometry{1, 0, 0, w, h, 1});
    int64_t x = 400;
    for (auto _ : state) {
        ExecOutcome out = ex.execute(Command::Click{x, 300}, screen);
        if (!out.ok) state.SkipWithError(out.error.value_or("failed").c_str());
        x = x == 400 ? 401 : 400;
    }
}

BENCHMARK(BM_BareXTestClick)->MinTime(1.0);
BENCHMARK(BM_ExecuteClick)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    taluvar::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatio("execute click / bare XTest click", "BM_ExecuteClick", "BM_BareXTestClick");
}
