// "type" with 50 characters through the real executor in drive mode and XTest
// into the test application's name field, timed until the application reports
// the whole text, against 50 x 12 ms: a reference client that waits 12 ms
// after each character. Run it under scripts/with-session.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include "support/TimingReporter.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "backends/x11/X11Connection.h"
#include "backends/x11/X11Platform.h"
#include "backends/x11/X11WindowList.h"
#include "client/act/Executor.h"
#include "client/input/NativeEventPoster.h"
#include "client/platform/Platform.h"
#include "client/runtime/MainThreadDispatcher.h"
#include "support/TestApp.h"

namespace {

using namespace taluvar;
using namespace std::chrono_literals;

const std::string text = "The quick brown fox jumps over the lazy dog, 1234!";
constexpr double referenceSeconds = 50 * 0.012;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

// Work the X11 platform posts to the main thread; typing posts none.
class NoMainThread final : public MainThreadDispatcher {
  public:
    void post(std::function<void()>) override {}
};

// An executor in drive mode over the X11 platform, as the application builds it.
struct Drive {
    Platform platform = makePlatform();
    std::shared_ptr<X11Connection> conn = X11Connection::open().value();
    SessionClock clock;
    Executor ex{InputMode::drive, std::nullopt, NativeEventPoster::forPlatform(platform), clock};

    static Platform makePlatform() {
        PlatformEnvironment env = PlatformEnvironment::fromProcess();
        env.requested = "x11";
        Platform p = Platform::make(env, {{"x11", x11Backend(std::make_shared<NoMainThread>())}});
        if (p.unavailable) fail("no X11 platform: " + p.unavailable->message);
        return p;
    }

    void run(const Command& command) {
        ExecOutcome out = ex.execute(command, std::nullopt);
        if (!out.ok) fail("the executor failed: " + out.error.value_or(""));
    }
};

void BM_TypeFiftyCharacters(benchmark::State& state) {
    if (text.size() != 50) fail("the text is not 50 characters");
    test::TestApp app(TALUVAR_AX_TEST_APP, {"--focus-name"});
    if (!app.waitForLine("ready")) fail("the test application did not start");
    Drive d;
    std::optional<xcb_window_t> window;
    for (int i = 0; i < 250 && !window; ++i) {
        window = X11WindowList::windowOf(*d.conn, app.pid());
        if (!window) std::this_thread::sleep_for(20ms);
    }
    if (!window) fail("the test application's window never showed");
    xcb_set_input_focus(d.conn->get(), XCB_INPUT_FOCUS_POINTER_ROOT, *window, XCB_CURRENT_TIME);
    (void)d.conn->sync("focusing the test application");
    std::this_thread::sleep_for(200ms);  // until the toolkit has taken the focus

    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        d.run(Command::Type{text});
        if (!app.waitForLine("name " + text, 10s)) return state.SkipWithError("the text never arrived whole");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Empty the field for the next round, untimed.
        d.run(Command::Press{{"control", "a"}});
        d.run(Command::Press{{"delete"}});
        if (!app.waitForLine("name ", 10s)) return state.SkipWithError("the field was not emptied");
    }
}

BENCHMARK(BM_TypeFiftyCharacters)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    taluvar::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (auto ms = reporter.time("BM_TypeFiftyCharacters")) {
        std::printf("type of 50 characters until they arrived: %.1f ms; 50 x 12 ms: %.0f ms\n", *ms,
                    referenceSeconds * 1000);
        std::printf("type / 50 x 12 ms: %.2fx\n", *ms / (referenceSeconds * 1000));
    }
    return 0;
}
