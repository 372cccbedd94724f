#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "backends/linux/PixmanScaler.h"
#include "backends/linux/ProcProcessTable.h"
#include "backends/linux/TurboJpegEncoder.h"
#include "backends/sim/SimDesktop.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11ScreenSource.h"
#include "backends/x11/X11WindowList.h"
#include "client/apps/Apps.h"
#include "client/capture/ScreenCapturer.h"
#include "support/DecodedJpeg.h"
#include "support/MustRun.h"
#include "support/X11TestWindow.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;

using Decoded = test::DecodedJpeg;

std::optional<Decoded> decode(const std::vector<uint8_t>& jpeg) {
    return Decoded::of(jpeg);
}

// JPEG at the capture's quality moves saturated colours by up to about 50.
bool near(std::array<int, 3> got, std::array<int, 3> want) {
    for (int k = 0; k < 3; ++k) {
        if (std::abs(got[k] - want[k]) > 64) return false;
    }
    return true;
}

// A red top-level window of this process, placed by the window manager; or a
// red popup (override-redirect) placed where it is asked to be.
class RedWindow {
  public:
    explicit RedWindow(X11Connection& conn, bool popup = false) : m_conn(conn) {
        xcb_connection_t* c = conn.get();
        m_id = xcb_generate_id(c);
        uint32_t values[] = {0xFF0000, popup ? 1u : 0u};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_id, conn.root(), 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, conn.screen()->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_id, conn.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                            1, &pid);
        xcb_map_window(c, m_id);
        xcb_flush(c);
    }
    ~RedWindow() {
        xcb_destroy_window(m_conn.get(), m_id);
        xcb_flush(m_conn.get());
        test::waitUntilReleased(m_conn, m_id);
    }
    [[nodiscard]] xcb_window_t id() const { return m_id; }

  private:
    X11Connection& m_conn;
    xcb_window_t m_id;
};

class X11Capture : public ::testing::Test {
  protected:
    void SetUp() override {
        auto c = X11Connection::open();
        if (!c.ok()) {
            if (test::mustRun()) FAIL() << c.error().message;
            GTEST_SKIP() << c.error().message;
        }
        conn = c.value();
        windows = std::make_shared<X11WindowList>(conn);
        displays = std::make_shared<X11DisplaySource>(conn);
        desktop->addRunningApp({getpid(), std::nullopt, "Noravel tests"});
    }

    // Waits until the window manager shows the window and reports where.
    std::optional<Rect> shown(xcb_window_t id) {
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            auto list = windows->onScreenWindows();
            if (list.ok()) {
                for (const auto& w : list.value()) {
                    if (w.number == static_cast<int64_t>(id) && w.bounds) return w.bounds;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    // Captures until a frame arrives in which `ready` holds, or 5 s pass.
    std::optional<CapturedFrame> capture(CaptureOptions options,
                                         const std::function<bool(const Decoded&)>& ready) {
        std::mutex mutex;
        std::condition_variable wake;
        std::optional<CapturedFrame> got;
        auto clock = std::make_shared<SessionClock>();
        auto apps = std::make_shared<Apps>(*sim.workspace, *windows, getpid());
        ScreenCapturer::Services s{std::make_shared<X11ScreenSource>(conn),
                                   std::make_shared<linux_backend::PixmanScaler>(),
                                   std::make_shared<linux_backend::TurboJpegEncoder>(),
                                   windows,
                                   displays,
                                   std::make_shared<linux_backend::ProcProcessTable>(),
                                   sim.workspace,
                                   apps,
                                   nullptr,
                                   nullptr};
        options.maxFPS = 20;
        options.heartbeat = 0;  // every sample, so a late window still shows up
        auto capturer = ScreenCapturer::make(std::move(s), options, clock, [&](const CapturedFrame& f) {
            auto d = decode(f.jpeg);
            std::lock_guard lock(mutex);
            if (!got && d && ready(*d)) got = f;
            wake.notify_all();
        });
        if (auto e = capturer->start()) {
            ADD_FAILURE() << e->message;
            return std::nullopt;
        }
        {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, 5s, [&] { return got.has_value(); });
        }
        capturer->stop();
        capturer->queue().sync([] {});
        return got;
    }

    // Frame pixels per screen pixel in a display capture.
    [[nodiscard]] double frameScale() const {
        const auto width = conn->screen()->width_in_pixels;
        return static_cast<double>(
                   Mapping::frameSize(width, conn->screen()->height_in_pixels, 1, 1024).width) /
               width;
    }

    // A display capture with our own windows masked: black at the frame pixel.
    void expectPaintedOut(int x, int y) {
        int frames = 0;
        auto masked = capture({}, [&](const Decoded&) { return ++frames >= 3; });
        ASSERT_TRUE(masked);
        auto d = decode(masked->jpeg);
        ASSERT_TRUE(d);
        EXPECT_TRUE(near(d->rgb(x, y), {0, 0, 0})) << x << "," << y;
    }

    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform sim = desktop->platform();
    std::shared_ptr<X11Connection> conn;
    std::shared_ptr<X11WindowList> windows;
    std::shared_ptr<X11DisplaySource> displays;
};

TEST_F(X11Capture, AFrameHasTheRightSizeAndShowsTheWindowInItsColour) {
    // A red top-level window of this process, placed by the window manager.
    test::X11TestWindow red(100, 100, 300, 200, "NoravelTest", {}, 0xFF0000);
    auto bounds = shown(red.id());
    ASSERT_TRUE(bounds) << "the test window never showed";
    auto screenW = conn->screen()->width_in_pixels;
    auto screenH = conn->screen()->height_in_pixels;
    PixelSize size = Mapping::frameSize(screenW, screenH, 1, 1024);
    double k = static_cast<double>(size.width) / screenW;
    // Away from the middle of the screen, where the pointer sits.
    int cx = static_cast<int>((bounds->minX() + bounds->width() / 4) * k);
    int cy = static_cast<int>((bounds->minY() + bounds->height() * 3 / 4) * k);

    CaptureOptions o;
    o.includeOwnWindows = true;
    auto frame = capture(o, [&](const Decoded& d) { return near(d.rgb(cx, cy), {255, 0, 0}); });
    ASSERT_TRUE(frame) << "no frame showed the red window";
    auto d = decode(frame->jpeg);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width, size.width);
    EXPECT_EQ(d->height, size.height);
    EXPECT_EQ(frame->width, size.width);
    EXPECT_EQ(frame->display.widthPt, screenW);
    // Just outside the window, the desktop is not red.
    int ox = static_cast<int>((bounds->maxX() + 20) * k);
    EXPECT_FALSE(near(d->rgb(ox, cy), {255, 0, 0}));
}

TEST_F(X11Capture, OwnWindowsAreMaskedAndABoundTargetIsCroppedToItsWindows) {
    // A red top-level window of this process, placed by the window manager.
    test::X11TestWindow red(100, 100, 300, 200, "NoravelTest", {}, 0xFF0000);
    auto bounds = shown(red.id());
    ASSERT_TRUE(bounds) << "the test window never showed";
    const double k = frameScale();
    int cx = static_cast<int>((bounds->minX() + bounds->width() / 4) * k);
    int cy = static_cast<int>((bounds->minY() + bounds->height() * 3 / 4) * k);

    // Our own window is painted out of a display capture.
    expectPaintedOut(cx, cy);

    // Bound to this process, the frame is the padded window and shows it.
    CaptureOptions o;
    o.targetApp = std::to_string(getpid());
    // Away from the middle, where the pointer sits.
    int tx = static_cast<int>(8 + bounds->width() / 4), ty = static_cast<int>(8 + bounds->height() * 3 / 4);
    auto target = capture(o, [&](const Decoded& t) { return near(t.rgb(tx, ty), {255, 0, 0}); });
    ASSERT_TRUE(target) << "no target frame showed the window";
    EXPECT_TRUE(target->cropped);
    EXPECT_EQ(target->windows, 1);
    EXPECT_EQ(target->display.widthPt, std::ceil(bounds->maxX() + 8) - std::floor(bounds->minX() - 8));
    auto t = decode(target->jpeg);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, target->width);
    EXPECT_TRUE(near(t->rgb(2, 2), {0, 0, 0}));  // the padding is not the target's
}

// Symptom guarded: under a window manager our own menus and popups were
// missing from the window list, so the model saw them.
TEST_F(X11Capture, OurOwnPopupIsPaintedOutLikeOurWindows) {
    RedWindow popup(*conn, true);
    ASSERT_TRUE(conn->sync("map the popup"));
    const double k = frameScale();
    // Inside the popup at (100,100) 300x200, away from the pointer.
    int cx = static_cast<int>(150 * k), cy = static_cast<int>(250 * k);

    CaptureOptions shown;
    shown.includeOwnWindows = true;
    ASSERT_TRUE(capture(shown, [&](const Decoded& d) {
        return near(d.rgb(cx, cy), {255, 0, 0});
    })) << "no frame showed the popup";
    expectPaintedOut(cx, cy);
}

// The capturer scales and encodes straight from the screen source's shared
// memory: were an image still held grabbed into again, frames would show a
// mix of two moments.
TEST_F(X11Capture, AnImageStillHeldIsNeverGrabbedIntoAgain) {
    auto checksum = [](const ScreenSample& s) {
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < s.pixelBytes; i += 61) h = (h ^ s.pixels.get()[i]) * 1099511628211ull;
        return h;
    };
    X11ScreenSource source(conn);
    StreamConfig config;
    config.width = 64;
    config.height = 40;
    config.minFrameIntervalSeconds = 0.005;
    config.queueDepth = 2;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<ScreenSample> held;
    std::vector<uint64_t> sums;
    int samples = 0;
    auto stream = source.startStream(
        {}, config,
        [&](const ScreenSample& s) {
            std::lock_guard lock(mutex);
            ++samples;
            if (held.size() < 2) {
                held.push_back(s);
                sums.push_back(checksum(s));
            }
            wake.notify_all();
        },
        nullptr);
    ASSERT_TRUE(stream.ok()) << stream.error().message;
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(wake.wait_for(lock, 5s, [&] { return held.size() == 2; }));
        // At the screen's own size, each in memory of its own.
        ASSERT_TRUE(held[0].image);
        EXPECT_EQ(held[0].image->width, conn->screen()->width_in_pixels);
        EXPECT_EQ(held[0].width, 64);
        EXPECT_NE(held[0].pixels.get(), held[1].pixels.get());
    }
    // The screen changes while both are held; the stream has nowhere to grab into.
    RedWindow red(*conn);
    ASSERT_TRUE(shown(red.id()));
    std::this_thread::sleep_for(200ms);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(samples, 2);
        EXPECT_EQ(checksum(held[0]), sums[0]);
        EXPECT_EQ(checksum(held[1]), sums[1]);
        held.clear();
    }
    // Let go, the images are grabbed into again.
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(wake.wait_for(lock, 5s, [&] { return samples > 2; }));
    }
    stream.value()->stop();
}

}  // namespace
}  // namespace taluvar
