// What a display capture at the default settings (edge 1024, quality 0.55)
// costs on the running X server; run it under
// XVFB_SCREEN=1920x1080x24 scripts/with-session. The real ScreenCapturer over
// the X11 screen source, the pixman scaler and the TurboJPEG encoder, with one
// window of ours to mask and a change in every frame, is timed from the start
// of the grab to the frame handed out, against a bare XShm grab of the whole
// screen plus tjCompress2 of it, and against the bare grab alone. A frame in
// which nothing changed is timed through the capturer's gate, from the sample
// handed over to the capture queue done with it, against a memcmp of the
// image the gate looks at. The changed frame's time is broken down by the
// stages the capturer reports.
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <xcb/shm.h>

#include "support/TimingReporter.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "backends/linux/PixmanScaler.h"
#include "backends/linux/ProcProcessTable.h"
#include "backends/linux/TurboJpegEncoder.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11ScreenSource.h"
#include "backends/x11/X11WindowList.h"
#include "client/capture/FrameGate.h"
#include "client/capture/ScreenCapturer.h"
#include "client/runtime/BandWorkers.h"

namespace {

using namespace taluvar;
using namespace std::chrono_literals;

constexpr int frames = 120;
constexpr int jpegQuality = 55;  // the default 0.55, as the encoder rounds it

uint64_t nowNanos() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

std::shared_ptr<X11Connection> sharedConn() {
    static std::shared_ptr<X11Connection> c = [] {
        auto opened = X11Connection::open();
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().message.c_str());
            std::exit(1);
        }
        return opened.value();
    }();
    return c;
}

X11Connection& conn() {
    return *sharedConn();
}

int screenWidth() {
    return conn().screen()->width_in_pixels;
}
int screenHeight() {
    return conn().screen()->height_in_pixels;
}

void roundTrip() {
    std::free(xcb_get_input_focus_reply(conn().get(), xcb_get_input_focus(conn().get()), nullptr));
}

// Something like a desktop as the root's background, so the encoders work on
// panels, gradients and lines of text rather than a flat colour.
void paintDesktop() {
    xcb_connection_t* c = conn().get();
    const int w = screenWidth(), h = screenHeight();
    xcb_pixmap_t picture = xcb_generate_id(c);
    xcb_create_pixmap(c, conn().screen()->root_depth, picture, conn().root(), static_cast<uint16_t>(w),
                      static_cast<uint16_t>(h));
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, picture, 0, nullptr);
    constexpr int band = 16;  // rows a request, well inside the core request size
    std::vector<uint32_t> rows(static_cast<size_t>(w) * band);
    for (int y0 = 0; y0 < h; y0 += band) {
        int n = std::min(band, h - y0);
        for (int dy = 0; dy < n; ++dy) {
            int y = y0 + dy;
            for (int x = 0; x < w; ++x) {
                uint32_t px = static_cast<uint32_t>(0x20 + x * 0x40 / w) << 16 |
                              static_cast<uint32_t>(0x30 + y * 0x50 / h) << 8 |
                              static_cast<uint32_t>(0x60 + (x + y) * 0x60 / (w + h));
                bool panel = (x / 480) % 2 == (y / 360) % 2 && x % 480 > 20 && y % 360 > 30;
                if (panel) {
                    px = 0xF4F4F0;
                    // Lines of words: dark runs of varying length every 18 rows.
                    int line = (y % 360) / 18, inLine = (y % 360) % 18;
                    uint32_t word = (static_cast<uint32_t>(x / 9 + line * 131) * 2654435761u) >> 28;
                    if (inLine >= 5 && inLine < 14 && word > 3 && (x * 7 + y * 3) % 5 != 0) px = 0x202428;
                }
                rows[static_cast<size_t>(dy) * w + x] = px;
            }
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, picture, gc, static_cast<uint16_t>(w),
                      static_cast<uint16_t>(n), 0, static_cast<int16_t>(y0), 0, conn().screen()->root_depth,
                      static_cast<uint32_t>(static_cast<size_t>(w) * n * 4),
                      reinterpret_cast<const uint8_t*>(rows.data()));
    }
    uint32_t back = picture;
    xcb_change_window_attributes(c, conn().root(), XCB_CW_BACK_PIXMAP, &back);
    xcb_clear_area(c, 0, conn().root(), 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, picture);
    roundTrip();
}

// One window of this process, which the capturer paints out of every frame.
void openOwnWindow() {
    xcb_connection_t* c = conn().get();
    xcb_window_t id = xcb_generate_id(c);
    uint32_t values[] = {0x3366CC};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, conn().root(), 300, 200, 480, 320, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, conn().screen()->root_visual, XCB_CW_BACK_PIXEL, values);
    auto pid = static_cast<uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, conn().atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    xcb_map_window(c, id);
    roundTrip();
    X11WindowList windows(sharedConn());
    for (int i = 0; i < 250; ++i) {
        auto list = windows.onScreenWindows();
        if (list) {
            for (const auto& w : list.value()) {
                if (w.number == static_cast<int64_t>(id) && w.bounds) return;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    std::fprintf(stderr, "the window to mask never showed\n");
    std::exit(1);
}

void setUpDesktop() {
    static bool done = [] {
        paintDesktop();
        openOwnWindow();
        return true;
    }();
    (void)done;
}

// Repaints a patch of the desktop outside our window in a new colour, so the
// next grab differs from the last one.
void changeScreen() {
    static uint32_t colour = 0;
    static xcb_gcontext_t gc = [] {
        xcb_gcontext_t id = xcb_generate_id(conn().get());
        xcb_create_gc(conn().get(), id, conn().root(), 0, nullptr);
        return id;
    }();
    colour = (colour + 0x3F1F0F) & 0xFFFFFF;
    xcb_change_gc(conn().get(), gc, XCB_GC_FOREGROUND, &colour);
    xcb_rectangle_t patch{1200, 600, 320, 200};
    xcb_poly_fill_rectangle(conn().get(), conn().root(), gc, 1, &patch);
    roundTrip();
}

// Between the change and the grab, as long as the capture stream waits on
// average, so that the bare grabs find the server as idle as the stream's do.
void pause() {
    std::this_thread::sleep_for(10ms);
}

// The whole screen into shared memory, as a bare client grabs it.
struct Grabber {
    xcb_shm_seg_t seg = 0;
    uint8_t* data = nullptr;

    Grabber() {
        size_t bytes = static_cast<size_t>(screenWidth()) * screenHeight() * 4;
        int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        data = static_cast<uint8_t*>(shmat(id, nullptr, 0));
        seg = xcb_generate_id(conn().get());
        xcb_shm_attach(conn().get(), seg, static_cast<uint32_t>(id), 0);
        roundTrip();
        shmctl(id, IPC_RMID, nullptr);
    }
    ~Grabber() {
        xcb_shm_detach(conn().get(), seg);
        roundTrip();
        shmdt(data);
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    void grab() const {
        auto cookie =
            xcb_shm_get_image(conn().get(), conn().root(), 0, 0, static_cast<uint16_t>(screenWidth()),
                              static_cast<uint16_t>(screenHeight()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg, 0);
        std::free(xcb_shm_get_image_reply(conn().get(), cookie, nullptr));
    }
};

double seconds(uint64_t from, uint64_t to) {
    return static_cast<double>(to - from) / 1e9;
}

// The real X11 screen source, passed through unchanged; it only notes when
// each sample was grabbed and when it was handed to the capturer.
class TimedScreen final : public ScreenSource {
  public:
    explicit TimedScreen(std::shared_ptr<ScreenSource> inner) : m_inner(std::move(inner)) {}
    bool hasPermission() override { return m_inner->hasPermission(); }
    PlatformResult<ShareableContent> shareableContent() override { return m_inner->shareableContent(); }
    PlatformResult<std::shared_ptr<ScreenStream>> startStream(
        const CaptureFilter& filter, const StreamConfig& config,
        std::function<void(const ScreenSample&)> onSample,
        std::function<void(const PlatformError&)> onStopped) override {
        return m_inner->startStream(
            filter, config,
            [this, onSample = std::move(onSample)](const ScreenSample& sample) {
                uint64_t grabbed = sample.displayTime.value_or(0);
                lastGrab = grabbed;
                uint64_t handed = nowNanos();
                lastHandOver = handed;
                onSample(sample);
                if (afterHandOver) afterHandOver(grabbed, handed);
            },
            std::move(onStopped));
    }
    uint64_t hostTimeNow() override { return m_inner->hostTimeNow(); }

    std::atomic<uint64_t> lastGrab{0};
    std::atomic<uint64_t> lastHandOver{0};  // set before the capturer has the sample
    // When the sample was grabbed and handed over; set before the stream starts.
    std::function<void(uint64_t, uint64_t)> afterHandOver;

  private:
    std::shared_ptr<ScreenSource> m_inner;
};

// Where a changed frame's time goes, in seconds, from the capturer's own
// stage reports; the window list runs beside the scale on a queue of its own,
// so its wait is what the capture queue spent on it past the scale.
struct Breakdown {
    static constexpr const char* names[] = {
        "grab",    "to the capture queue", "gate", "scale", "wait for the window list", "mask", "encode",
        "hand-out"};
    static constexpr size_t steps = std::size(names);
    std::array<double, steps> seconds{};
    double windowList = 0;  // its own time on the window queue
    double total = 0;
    int64_t listReads = 0;  // the window list read from the server, not kept

    Breakdown& operator+=(const Breakdown& o) {
        for (size_t i = 0; i < steps; ++i) seconds[i] += o.seconds[i];
        windowList += o.windowList;
        total += o.total;
        listReads += o.listReads;
        return *this;
    }
};

// Summed breakdowns by benchmark, printed after the run.
std::map<std::string, std::pair<Breakdown, int>>& breakdowns() {
    static std::map<std::string, std::pair<Breakdown, int>> all;
    return all;
}

// A display capture at the default options, except a rate high enough for the
// benchmark to finish soon; the rate changes nothing in the work per frame.
struct RealCapture {
    std::shared_ptr<TimedScreen> screen =
        std::make_shared<TimedScreen>(std::make_shared<X11ScreenSource>(sharedConn()));
    std::shared_ptr<X11WindowList> windows = std::make_shared<X11WindowList>(sharedConn());
    std::shared_ptr<ScreenCapturer> capturer;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<double, Breakdown>> times;  // seconds per frame, oldest first
    int64_t lastWidth = 0;
    int64_t m_seen = 0, m_sent = 0;  // the capture queue's
    mutable int64_t m_listReads = 0;
    // When the sample being handled reached each stage; the window queue's two
    // are written on that queue.
    std::array<std::atomic<uint64_t>, static_cast<size_t>(CaptureStage::encoded) + 1> reached{};

    enum class Timed { changedFrames, unchangedFromHandOver, unchangedFromGrab };

    explicit RealCapture(Timed timed) {
        const bool timeUnchanged = timed != Timed::changedFrames;
        CaptureOptions options;
        options.maxFPS = 50;
        // A display capture never looks up an application, so it needs no workspace.
        // The platform's scaler and encoder, over band workers as the platform makes them.
        auto bands = BandWorkers::forThisMachine();
        ScreenCapturer::Services services{screen,
                                          std::make_shared<linux_backend::PixmanScaler>(bands),
                                          std::make_shared<linux_backend::TurboJpegEncoder>(bands),
                                          windows,
                                          std::make_shared<X11DisplaySource>(sharedConn()),
                                          std::make_shared<linux_backend::ProcProcessTable>(),
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          bands};
        capturer =
            ScreenCapturer::make(std::move(services), options, std::make_shared<SessionClock>(),
                                 [this, timeUnchanged](const CapturedFrame& frame) {
                                     if (timeUnchanged || !frame.changedRect || frame.changedRect->empty())
                                         return;
                                     uint64_t now = nowNanos(), grabbed = screen->lastGrab.load();
                                     record(seconds(grabbed, now), frame.width, breakdown(grabbed, now));
                                 });
        capturer->onStage = [this](CaptureStage stage) {
            if (stage == CaptureStage::dequeued) {
                for (auto& at : reached) at = 0;
            }
            reached[static_cast<size_t>(stage)] = nowNanos();
        };
        if (timeUnchanged) {
            screen->afterHandOver = [this, timed](uint64_t grabbed, uint64_t handedAt) {
                // Work on the capture queue after the sample's own: the sample is done.
                // Counted only when the capturer took exactly that sample and sent nothing.
                uint64_t from = timed == Timed::unchangedFromGrab ? grabbed : handedAt;
                capturer->queue().async([this, from] {
                    uint64_t done = nowNanos();
                    int64_t seen = capturer->framesSeen(), sent = capturer->framesSent();
                    if (seen == m_seen + 1 && sent == m_sent) record(seconds(from, done), 0, {});
                    m_seen = seen;
                    m_sent = sent;
                });
            };
        }
        if (auto error = capturer->start()) {
            std::fprintf(stderr, "capture: %s\n", error->message.c_str());
            std::exit(1);
        }
    }
    ~RealCapture() {
        capturer->stop();
        capturer->queue().sync([] {});
    }
    RealCapture(const RealCapture&) = delete;
    RealCapture& operator=(const RealCapture&) = delete;

    [[nodiscard]] uint64_t at(CaptureStage stage) const { return reached[static_cast<size_t>(stage)]; }

    // On the capture queue, as the frame is handed out.
    [[nodiscard]] Breakdown breakdown(uint64_t grabbed, uint64_t out) const {
        using S = CaptureStage;
        // A frame whose list came before the scale was done waited nothing for it.
        uint64_t windowsIn = std::max(at(S::windowsIn), at(S::scaled));
        uint64_t points[] = {grabbed,
                             screen->lastHandOver.load(),
                             at(S::dequeued),
                             at(S::gated),
                             at(S::scaled),
                             windowsIn,
                             at(S::masked),
                             at(S::encoded),
                             out};
        Breakdown b;
        for (size_t i = 0; i < Breakdown::steps; ++i) b.seconds[i] = seconds(points[i], points[i + 1]);
        b.windowList = seconds(at(S::windowsAsked), at(S::windowsListed));
        b.total = seconds(grabbed, out);
        int64_t reads = windows->reads();
        b.listReads = reads - m_listReads;
        m_listReads = reads;
        return b;
    }

    void record(double s, int64_t width, const Breakdown& b) {
        std::lock_guard lock(mutex);
        times.emplace_back(s, b);
        lastWidth = width;
        wake.notify_all();
    }
    void forget() {
        std::lock_guard lock(mutex);
        times.clear();
    }
    std::optional<std::pair<double, Breakdown>> next() {
        std::unique_lock lock(mutex);
        if (!wake.wait_for(lock, 3s, [this] { return !times.empty(); })) return std::nullopt;
        auto s = times.front();
        times.pop_front();
        return s;
    }
};

void BM_RealCaptureChangedFrame(benchmark::State& state) {
    setUpDesktop();
    RealCapture capture(RealCapture::Timed::changedFrames);
    Breakdown sum;
    int counted = 0;
    for (int i = 0; i < 5; ++i) {  // the first frames set up buffers
        changeScreen();
        (void)capture.next();
    }
    for (auto _ : state) {
        capture.forget();
        changeScreen();
        auto s = capture.next();
        if (!s) return state.SkipWithError("no frame for a changed screen");
        state.SetIterationTime(s->first);
        sum += s->second;
        ++counted;
    }
    state.counters["frame_width"] = static_cast<double>(capture.lastWidth);
    breakdowns()["changed frame"] = {sum, counted};
}

void BM_BareGrabAndFullEncode(benchmark::State& state) {
    setUpDesktop();
    Grabber g;
    tjhandle tj = tjInitCompress();
    for (auto _ : state) {
        changeScreen();
        pause();
        uint64_t start = nowNanos();
        g.grab();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(tj, g.data, screenWidth(), screenWidth() * 4, screenHeight(), TJPF_BGRX, &out, &size,
                    TJSAMP_420, jpegQuality, TJFLAG_FASTDCT);
        uint64_t end = nowNanos();
        benchmark::DoNotOptimize(size);
        tjFree(out);
        state.SetIterationTime(seconds(start, end));
    }
    tjDestroy(tj);
}

void BM_BareGrab(benchmark::State& state) {
    setUpDesktop();
    Grabber g;
    for (auto _ : state) {
        changeScreen();
        pause();
        uint64_t start = nowNanos();
        g.grab();
        state.SetIterationTime(seconds(start, nowNanos()));
        benchmark::DoNotOptimize(g.data[0]);
    }
}

// For comparison only: grabs one after another find the server busy and its
// memory in the caches, which the stream's grabs never do.
void BM_BareGrabBackToBack(benchmark::State& state) {
    setUpDesktop();
    Grabber g;
    for (auto _ : state) {
        uint64_t start = nowNanos();
        g.grab();
        state.SetIterationTime(seconds(start, nowNanos()));
        benchmark::DoNotOptimize(g.data[0]);
    }
}

void unchangedFrames(benchmark::State& state, RealCapture::Timed timed) {
    setUpDesktop();
    RealCapture capture(timed);
    std::this_thread::sleep_for(200ms);  // past the first frame
    capture.forget();
    for (auto _ : state) {
        auto s = capture.next();
        if (!s) return state.SkipWithError("no unchanged sample handled");
        state.SetIterationTime(s->first);
    }
}

void BM_RealCaptureUnchangedFrame(benchmark::State& state) {
    unchangedFrames(state, RealCapture::Timed::unchangedFromHandOver);
}

// The same from the start of the grab, so that work the screen source does
// on every sample before handing it over counts too.
void BM_RealCaptureUnchangedFrameWithItsGrab(benchmark::State& state) {
    unchangedFrames(state, RealCapture::Timed::unchangedFromGrab);
}

void BM_MemcmpOfTheGrabbedFrame(benchmark::State& state) {
    setUpDesktop();
    Grabber g;
    g.grab();
    size_t bytes = static_cast<size_t>(screenWidth()) * screenHeight() * 4;
    std::vector<uint8_t> previous(g.data, g.data + bytes);
    for (auto _ : state) {
        uint64_t start = nowNanos();
        int same = std::memcmp(previous.data(), g.data, bytes);
        state.SetIterationTime(seconds(start, nowNanos()));
        benchmark::DoNotOptimize(same);
    }
}

void BM_BareGrabAndMemcmp(benchmark::State& state) {
    setUpDesktop();
    Grabber g;
    g.grab();
    size_t bytes = static_cast<size_t>(screenWidth()) * screenHeight() * 4;
    std::vector<uint8_t> previous(g.data, g.data + bytes);
    for (auto _ : state) {
        pause();
        uint64_t start = nowNanos();
        g.grab();
        int same = std::memcmp(previous.data(), g.data, bytes);
        state.SetIterationTime(seconds(start, nowNanos()));
        benchmark::DoNotOptimize(same);
    }
}

BENCHMARK(BM_BareGrab)->Iterations(frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGrabAndFullEncode)->Iterations(frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGrabBackToBack)->Iterations(frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealCaptureChangedFrame)->Iterations(frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcmpOfTheGrabbedFrame)->Iterations(frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealCaptureUnchangedFrame)->Iterations(frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGrabAndMemcmp)->Iterations(frames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealCaptureUnchangedFrameWithItsGrab)
    ->Iterations(frames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    taluvar::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PixelSize frame = Mapping::frameSize(screenWidth(), screenHeight(), 1, CaptureOptions{}.maxEdge);
    std::printf("screen %dx%d, frames %lldx%lld\n", screenWidth(), screenHeight(),
                static_cast<long long>(frame.width), static_cast<long long>(frame.height));
    for (const std::string& name : reporter.names())
        std::printf("%s: %.3f ms a frame\n", name.c_str(), *reporter.time(name));
    for (const auto& [name, entry] : breakdowns()) {
        const auto& [sum, count] = entry;
        if (count == 0) continue;
        std::printf("%s, mean of %d frames:", name.c_str(), count);
        for (size_t i = 0; i < Breakdown::steps; ++i)
            std::printf("%s %s %.3f ms", i ? "," : "", Breakdown::names[i], sum.seconds[i] * 1e3 / count);
        std::printf(
            "; together %.3f ms; the window list on its own queue %.3f ms, read from the server for %lld "
            "of the frames\n",
            sum.total * 1e3 / count, sum.windowList * 1e3 / count, static_cast<long long>(sum.listReads));
    }
    reporter.printRatio("changed frame, real capturer / bare grab + full-size encode (target <= 0.5)",
                        "BM_RealCaptureChangedFrame", "BM_BareGrabAndFullEncode");
    reporter.printRatio("changed frame, real capturer / bare grab (target <= 2.5)",
                        "BM_RealCaptureChangedFrame", "BM_BareGrab");
    reporter.printRatio("unchanged frame through the gate / memcmp of the grabbed frame (target <= 1.5)",
                        "BM_RealCaptureUnchangedFrame", "BM_MemcmpOfTheGrabbedFrame");
    reporter.printRatio("unchanged frame from its grab / bare grab + memcmp",
                        "BM_RealCaptureUnchangedFrameWithItsGrab", "BM_BareGrabAndMemcmp");
    return 0;
}
