#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/sim/SimDesktop.h"
#include "client/apps/Apps.h"
#include "client/capture/ScreenCapturer.h"
#include "client/platform/OwnWindows.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t red = 0xFFFF0000;
constexpr uint32_t blue = 0xFF0000FF;
constexpr int32_t ownPid = 100;
constexpr int32_t targetPid = 200;
constexpr int32_t otherPid = 300;

// Keeps what it was asked to encode, so tests can look at the pixels.
class KeepingEncoder final : public JpegEncoder {
  public:
    struct Image {
        int64_t width = 0, height = 0;
        std::vector<uint32_t> pixels;  // BGRA as little-endian words
        [[nodiscard]] uint32_t at(int64_t x, int64_t y) const {
            return pixels[static_cast<size_t>(y * width + x)];
        }
    };
    PlatformResult<std::vector<uint8_t>> encode(const uint8_t* bgra, int64_t width, int64_t height,
                                                int64_t bytesPerRow, double quality) override {
        std::lock_guard lock(mutex);
        Image img{width, height, {}};
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, bgra + y * bytesPerRow + x * 4, 4);
                img.pixels.push_back(v);
            }
        }
        images.push_back(std::move(img));
        lastQuality = quality;
        return std::vector<uint8_t>{0xFF, 0xD8, static_cast<uint8_t>(images.size()), 0xFF, 0xD9};
    }
    std::mutex mutex;
    std::vector<Image> images;
    double lastQuality = 0;
};

// Runs a hook just before the stream starts, as a stop arriving at that moment would.
class HookedScreen final : public ScreenSource {
  public:
    HookedScreen(std::shared_ptr<ScreenSource> inner, std::function<void()> beforeStart)
        : m_inner(std::move(inner)), m_hook(std::move(beforeStart)) {}
    bool hasPermission() override { return m_inner->hasPermission(); }
    PlatformResult<ShareableContent> shareableContent() override { return m_inner->shareableContent(); }
    PlatformResult<std::shared_ptr<ScreenStream>> startStream(
        const CaptureFilter& f, const StreamConfig& c, std::function<void(const ScreenSample&)> s,
        std::function<void(const PlatformError&)> e) override {
        auto r = m_inner->startStream(f, c, std::move(s), std::move(e));
        if (m_hook) m_hook();
        return r;
    }
    uint64_t hostTimeNow() override { return m_inner->hostTimeNow(); }

  private:
    std::shared_ptr<ScreenSource> m_inner;
    std::function<void()> m_hook;
};

struct CaptureFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform platform = desktop->platform();
    std::shared_ptr<KeepingEncoder> encoder = std::make_shared<KeepingEncoder>();
    std::shared_ptr<std::atomic<uint64_t>> nanos = std::make_shared<std::atomic<uint64_t>>(1'000'000'000);
    std::shared_ptr<SessionClock> clock =
        std::make_shared<SessionClock>(nanos->load(), [n = nanos] { return n->load(); });
    std::shared_ptr<Apps> apps;
    std::shared_ptr<OwnWindows> ownWindows = std::make_shared<OwnWindows>();
    std::vector<CapturedFrame> frames;
    std::vector<CaptureTrouble> errors;
    std::vector<std::string> logs;
    std::shared_ptr<ScreenCapturer> capturer;
    std::function<void()> onSleep;
    std::function<void()> onFrameHook;

    void SetUp() override {
        // 1440 x 900 points shown on a 1440 x 900 framebuffer, scale 1.
        desktop->setDisplays({{1, Rect(0, 0, 1440, 900), DisplayMode{1440, 1440}}}, 1);
        desktop->setFramebuffer(1440, 900, white);
        desktop->setCurrentPid(ownPid);
        desktop->addProcess(ownPid, {1, 0});
        desktop->addRunningApp({targetPid, std::nullopt, "Editor"}, {50, 7});
        desktop->addRunningApp({otherPid, std::nullopt, "Other"}, {60, 0});
        apps = std::make_shared<Apps>(*platform.workspace, *platform.windows, ownPid);
    }
    void TearDown() override {
        if (capturer) capturer->stop();
    }

    void advance(double seconds) { *nanos += static_cast<uint64_t>(seconds * 1e9); }
    void window(int64_t number, int32_t pid, Rect bounds, bool front = false, int64_t layer = 0) {
        WindowInfo w{number, pid, std::nullopt, bounds, layer, 1.0, true};
        front ? desktop->addWindowFront(w) : desktop->addWindowBack(w);
    }
    std::shared_ptr<ScreenCapturer> make(CaptureOptions options,
                                         std::shared_ptr<ScreenSource> screen = nullptr) {
        ScreenCapturer::Services s{screen ? screen : platform.screen,
                                   platform.scaler,
                                   encoder,
                                   platform.windows,
                                   platform.displays,
                                   platform.processes,
                                   platform.workspace,
                                   apps,
                                   [this](std::chrono::milliseconds d) {
                                       advance(static_cast<double>(d.count()) / 1000);
                                       if (onSleep) onSleep();
                                   },
                                   nullptr,
                                   ownWindows};
        capturer =
            ScreenCapturer::make(std::move(s), std::move(options), clock, [this](const CapturedFrame& f) {
                frames.push_back(f);
                if (onFrameHook) onFrameHook();
            });
        capturer->onError = [this](const CaptureTrouble& e) { errors.push_back(e); };
        capturer->onLog = [this](const std::string& l) { logs.push_back(l); };
        return capturer;
    }
    // One sample through the stream and the capture queue.
    void frame(ScreenSample::Status status = ScreenSample::Status::complete,
               std::optional<uint64_t> time = {}) {
        desktop->deliverFrame(status, time);
        capturer->queue().sync([] {});
    }
};

TEST_F(CaptureFixture, NumbersFramesGatesUnchangedOnesAndSendsHeartbeats) {
    CaptureOptions o;
    o.maxEdge = 720;
    ASSERT_FALSE(make(o)->start());
    auto cfg = desktop->lastStreamConfig();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->width, 720);
    EXPECT_EQ(cfg->height, 450);
    EXPECT_FALSE(cfg->sourceRect);
    EXPECT_DOUBLE_EQ(cfg->minFrameIntervalSeconds, 0.25);

    frame();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].seq, 1u);
    EXPECT_EQ(frames[0].changedRect, (std::vector<int64_t>{0, 0, 720, 450}));
    EXPECT_FALSE(frames[0].cropped);
    FrameMeta meta = frames[0].meta();
    EXPECT_FALSE(meta.region);
    EXPECT_FALSE(meta.windows);
    EXPECT_EQ(frames[0].mapping().display, (DisplayGeometry{1, 0, 0, 1440, 900, 1}));
    EXPECT_DOUBLE_EQ(encoder->lastQuality, 0.55);

    advance(0.5);
    frame();  // unchanged, heartbeat not yet due
    EXPECT_EQ(frames.size(), 1u);

    desktop->fill(Rect(400, 200, 40, 40), red);
    frame();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].seq, 2u);
    ASSERT_TRUE(frames[1].changedRect);
    auto r = *frames[1].changedRect;
    // The 20 x 20 pixel change at (200, 100), to within the gate's cells of about 3 pixels.
    EXPECT_NEAR(r[0], 200, 3);
    EXPECT_NEAR(r[1], 100, 3);
    EXPECT_NEAR(r[0] + r[2], 220, 3);
    EXPECT_NEAR(r[1] + r[3], 120, 3);
    EXPECT_LT(r[2], 40);

    advance(0.99);
    frame();
    EXPECT_EQ(frames.size(), 2u);
    advance(0.01);
    frame();  // a second since the last frame: heartbeat
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].changedRect, std::vector<int64_t>{});
    EXPECT_EQ(frames[2].meta().changed_rect, std::vector<int64_t>{});
    EXPECT_EQ(capturer->framesSeen(), 5);
    EXPECT_EQ(capturer->framesSent(), 3);

    // Samples of other statuses, or of the wrong size, are dropped.
    advance(2);
    frame(ScreenSample::Status::blank);
    ScreenSample wrongSize{ScreenSample::Status::complete, std::nullopt, 100, 100, 400};
    wrongSize.setPixels(std::vector<uint8_t>(40000));
    desktop->deliverSample(wrongSize);
    capturer->queue().sync([] {});
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(CaptureFixture, AnIdleFirstSampleIsSentAtOnce) {
    ASSERT_FALSE(make({})->start());
    frame(ScreenSample::Status::idle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].seq, 1u);
    EXPECT_EQ(frames[0].changedRect, std::vector<int64_t>{});
    frame(ScreenSample::Status::idle);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(CaptureFixture, OwnWindowsAreMaskedUnlessTheModelMaySeeThem) {
    window(1, ownPid, Rect(100, 100, 200, 100), true);
    window(2, otherPid, Rect(600, 100, 200, 100));
    desktop->fill(Rect(100, 100, 200, 100), red);
    desktop->fill(Rect(600, 100, 200, 100), blue);

    CaptureOptions o;
    o.maxEdge = 1440;
    ASSERT_FALSE(make(o)->start());
    frame();
    ASSERT_EQ(encoder->images.size(), 1u);
    const auto& hidden = encoder->images[0];
    EXPECT_EQ(hidden.at(150, 150), 0u);    // ours: black
    EXPECT_EQ(hidden.at(650, 150), blue);  // others: as they are
    EXPECT_EQ(hidden.at(50, 50), white);   // the desktop: as it is
    EXPECT_EQ(hidden.at(299, 199), 0u);    // up to the window's edge
    EXPECT_EQ(hidden.at(300, 200), white);

    // A window the application registers as its click-through overlay is ours too.
    capturer->stop();
    ownWindows->set(2, true);
    ASSERT_FALSE(make(o)->start());
    frame();
    ASSERT_EQ(encoder->images.size(), 2u);
    EXPECT_EQ(encoder->images[1].at(650, 150), 0u);
    ownWindows->set(2, false);

    capturer->stop();
    o.includeOwnWindows = true;
    ASSERT_FALSE(make(o)->start());
    frame();
    ASSERT_EQ(encoder->images.size(), 3u);
    EXPECT_EQ(encoder->images[2].at(150, 150), red);
}

// The brain sees the masked frame, so a change it cannot see is no change: a
// frame for it would name a rectangle of black pixels as changed.
TEST_F(CaptureFixture, ChangesUnderAMaskSendNoFrame) {
    struct Case {
        const char* name;
        std::optional<std::string> target;
        Rect hiddenChange;  // screen pixels, wholly under a mask
    };
    const Case cases[] = {
        {"inside our own window", std::nullopt, Rect(150, 120, 40, 40)},
        {"inside a window covering the target", std::to_string(targetPid), Rect(380, 70, 20, 20)},
        {"beside the target, in the padding", std::to_string(targetPid), Rect(94, 120, 4, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = sim::SimDesktop::create();
        platform = desktop->platform();
        SetUp();
        frames.clear();
        window(1, ownPid, Rect(100, 100, 200, 100), true);
        window(10, targetPid, Rect(100, 50, 300, 200));
        window(11, otherPid, Rect(350, 60, 100, 50), true);
        CaptureOptions o;
        o.maxEdge = 1440;
        o.targetApp = c.target;
        ASSERT_FALSE(make(o)->start());
        frame();
        ASSERT_EQ(frames.size(), 1u);
        desktop->fill(c.hiddenChange, red);
        frame();
        EXPECT_EQ(frames.size(), 1u);
        capturer->stop();
    }
}

TEST_F(CaptureFixture, TheChangedRectangleLeavesOutWhatIsMasked) {
    window(1, ownPid, Rect(100, 100, 200, 100), true);
    CaptureOptions o;
    o.maxEdge = 1440;
    ASSERT_FALSE(make(o)->start());
    frame();
    // Half in our window (up to x 300), half beside it.
    desktop->fill(Rect(260, 120, 80, 40), red);
    frame();
    ASSERT_EQ(frames.size(), 2u);
    auto r = frames[1].changedRect.value();
    EXPECT_NEAR(r[0], 300, 6);
    EXPECT_NEAR(r[0] + r[2], 340, 6);
    EXPECT_NEAR(r[1], 120, 6);
    EXPECT_NEAR(r[1] + r[3], 160, 6);
}

TEST_F(CaptureFixture, WhatAMaskStopsHidingIsSent) {
    window(1, ownPid, Rect(100, 100, 200, 100), true);
    desktop->fill(Rect(100, 100, 200, 100), red);
    CaptureOptions o;
    o.maxEdge = 1440;
    ASSERT_FALSE(make(o)->start());
    frame();
    ASSERT_EQ(frames.size(), 1u);

    // Our window closes and shows what was under it.
    desktop->removeWindow(1);
    desktop->fill(Rect(100, 100, 200, 100), blue);
    frame();
    ASSERT_EQ(frames.size(), 2u);
    auto r = frames[1].changedRect.value();
    EXPECT_NEAR(r[0], 100, 6);
    EXPECT_NEAR(r[2], 200, 12);
    EXPECT_EQ(encoder->images.back().at(150, 150), blue);

    // A window that comes without a pixel changing is seen at the next look
    // the heartbeat takes, with the area it hides named as changed.
    window(2, ownPid, Rect(600, 300, 100, 100), true);
    advance(0.5);
    frame();
    EXPECT_EQ(frames.size(), 2u);
    advance(0.5);
    frame();
    ASSERT_EQ(frames.size(), 3u);
    r = frames[2].changedRect.value();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(r[0], 600, 6);
    EXPECT_NEAR(r[1], 300, 6);
    EXPECT_EQ(encoder->images.back().at(650, 350), 0u);
}

TEST_F(CaptureFixture, SamplesAtTheScreensOwnSizeAreScaledThenMasked) {
    window(1, ownPid, Rect(100, 100, 200, 100), true);
    desktop->fill(Rect(600, 100, 200, 100), blue);
    CaptureOptions o;
    o.maxEdge = 720;
    ASSERT_FALSE(make(o)->start());
    // The whole 1440 x 900 screen, for a 720 x 450 stream.
    std::vector<uint8_t> screen(1440 * 900 * 4, 0xFF);
    for (int64_t y = 100; y < 200; ++y) {
        for (int64_t x = 600; x < 800; ++x)
            std::memcpy(&screen[static_cast<size_t>((y * 1440 + x) * 4)], &blue, 4);
    }
    ScreenSample native{ScreenSample::Status::complete, std::nullopt, 720, 450, 1440 * 4};
    native.image = PixelSize{1440, 900};
    native.setPixels(std::move(screen));
    desktop->deliverSample(native);
    capturer->queue().sync([] {});
    ASSERT_EQ(frames.size(), 1u);
    auto calls = desktop->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "image.scale 1440x900 to 720x450"), calls.end());
    const auto& img = encoder->images.back();
    EXPECT_EQ(img.width, 720);
    EXPECT_EQ(img.at(350, 75), blue);
    EXPECT_EQ(img.at(75, 75), 0u);  // our window, masked at the stream's size
    EXPECT_EQ(img.at(149, 99), 0u);
    EXPECT_EQ(img.at(150, 100), white);

    // Without a scaler such samples cannot be sent.
    capturer->stop();
    ScreenCapturer::Services s{
        platform.screen,    nullptr, encoder, platform.windows, platform.displays, platform.processes,
        platform.workspace, apps,    nullptr, nullptr};
    capturer =
        ScreenCapturer::make(std::move(s), o, clock, [this](const CapturedFrame& f) { frames.push_back(f); });
    ASSERT_FALSE(capturer->start());
    desktop->deliverSample(native);
    capturer->queue().sync([] {});
    EXPECT_EQ(frames.size(), 1u);
}

// Symptom guarded against: with the buddy's full-screen overlay panel shown,
// the brain's every frame came out black.
TEST_F(CaptureFixture, AnOverlayPanelIsMaskedOnlyWhereItDraws) {
    window(5, ownPid, Rect(0, 0, 1440, 900), true);
    window(2, otherPid, Rect(600, 100, 200, 100));
    desktop->fill(Rect(600, 100, 200, 100), blue);
    ownWindows->setOverlay(5, true);
    ownWindows->setDrawn({Rect(100, 100, 40, 40), Rect(1400, 880, 100, 100)});

    CaptureOptions o;
    o.maxEdge = 1440;
    ASSERT_FALSE(make(o)->start());
    frame();
    ownWindows->setOverlay(5, false);
    ASSERT_EQ(encoder->images.size(), 1u);
    const auto& image = encoder->images[0];
    EXPECT_EQ(image.at(120, 120), 0u);    // where the buddy is drawn
    EXPECT_EQ(image.at(1430, 890), 0u);   // drawn areas are clipped to the panel
    EXPECT_EQ(image.at(650, 150), blue);  // the rest of the screen shows
    EXPECT_EQ(image.at(50, 50), white);
    EXPECT_EQ(image.at(140, 140), white);

    // A window manager's list may not show the panel at all: what it draws is masked all the same.
    capturer->stop();
    desktop->removeWindow(5);
    ownWindows->setDrawn({Rect(100, 100, 40, 40)});
    ASSERT_FALSE(make(o)->start());
    frame();
    ownWindows->setDrawn({});
    ASSERT_EQ(encoder->images.size(), 2u);
    EXPECT_EQ(encoder->images[1].at(120, 120), 0u);
    EXPECT_EQ(encoder->images[1].at(650, 150), blue);
}

TEST_F(CaptureFixture, ABoundTargetIsCroppedAndEverythingElseMasked) {
    // The target's window, another application's window over part of it, one beside it.
    window(10, targetPid, Rect(100, 50, 300, 200));
    window(11, otherPid, Rect(350, 60, 100, 50), true);
    window(12, otherPid, Rect(700, 50, 100, 100));
    desktop->fill(Rect(100, 50, 300, 200), red);
    desktop->fill(Rect(350, 60, 100, 50), blue);
    desktop->fill(Rect(700, 50, 100, 100), blue);

    CaptureOptions o;
    o.targetApp = std::to_string(targetPid);
    ASSERT_FALSE(make(o)->start());
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs[0].rfind("capture region 92,42 316x216pt; windows: [layer 0", 0), 0u) << logs[0];
    auto cfg = desktop->lastStreamConfig();
    ASSERT_TRUE(cfg && cfg->sourceRect);
    EXPECT_EQ(*cfg->sourceRect, Rect(92, 42, 316, 216));
    EXPECT_EQ(cfg->width, 316);

    frame();
    ASSERT_EQ(frames.size(), 1u);
    const CapturedFrame& f = frames[0];
    EXPECT_TRUE(f.cropped);
    EXPECT_EQ(f.windows, 1);
    EXPECT_EQ(f.display, (DisplayGeometry{1, 92, 42, 316, 216, 1}));
    EXPECT_EQ(f.meta().region, (std::vector<double>{92, 42, 316, 216}));
    const auto& img = encoder->images.back();
    EXPECT_EQ(img.at(50, 50), red);    // the target (150, 92 on screen)
    EXPECT_EQ(img.at(2, 2), 0u);       // the padding around it: black
    EXPECT_EQ(img.at(290, 30), 0u);    // the covering window (382, 72): black
    EXPECT_EQ(img.at(250, 100), red);  // the target beside the cover
}

TEST_F(CaptureFixture, TheRegionFollowsTheTargetAndStaleSamplesAreDropped) {
    window(10, targetPid, Rect(100, 50, 300, 200));
    CaptureOptions o;
    o.targetApp = std::to_string(targetPid);
    ASSERT_FALSE(make(o)->start());
    frame();
    ASSERT_EQ(frames.size(), 1u);

    desktop->setWindowBounds(10, Rect(500, 300, 400, 300));
    desktop->setHostTime(5000);
    advance(0.5);
    frame();  // too soon to look again: the old region stays, nothing changed
    EXPECT_EQ(frames.size(), 1u);
    advance(0.5);
    frame();  // the region check reconfigures the stream; this old-sized sample is dropped
    EXPECT_EQ(frames.size(), 1u);
    auto cfg = desktop->lastStreamConfig();
    ASSERT_TRUE(cfg && cfg->sourceRect);
    EXPECT_EQ(*cfg->sourceRect, Rect(492, 292, 416, 316));
    EXPECT_NE(std::find(logs.begin(), logs.end(), "capture region 92,42 316x216pt -> 492,292 416x316pt"),
              logs.end());

    frame(ScreenSample::Status::complete, 4999);  // captured before the change took effect
    EXPECT_EQ(frames.size(), 1u);
    frame(ScreenSample::Status::complete, 5000);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].changedRect, (std::vector<int64_t>{0, 0, 416, 316}));
    EXPECT_EQ(frames[1].meta().region, (std::vector<double>{492, 292, 416, 316}));

    // A failed update keeps the old region.
    desktop->failCall("stream.update", PlatformError{"busy"});
    desktop->setWindowBounds(10, Rect(0, 0, 200, 200));
    advance(1);
    frame(ScreenSample::Status::complete, 6000);
    capturer->queue().sync([] {});
    frame(ScreenSample::Status::complete, 6000);
    EXPECT_EQ(frames.back().display.x, 492);
}

TEST_F(CaptureFixture, HiddenTargetsSendNothingAndAnExitedTargetStopsTheCapture) {
    window(10, targetPid, Rect(100, 50, 300, 200));
    CaptureOptions o;
    o.targetApp = std::to_string(targetPid);
    o.cropToTarget = false;
    ASSERT_FALSE(make(o)->start());
    frame();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].cropped);

    desktop->setWindowOnScreen(10, false);
    advance(5);
    frame();  // a heartbeat would be due, but no target window shows
    EXPECT_EQ(frames.size(), 1u);
    desktop->setWindowOnScreen(10, true);
    frame();
    EXPECT_EQ(frames.size(), 2u);

    // The id comes back for a process started at another time: not ours any more.
    desktop->endProcess(targetPid);
    desktop->addProcess(targetPid, {99, 0});
    advance(5);
    frame();
    frame();
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(errors, (std::vector<CaptureTrouble>{
                          {CaptureTrouble::Kind::targetExited, "capture stopped: the target app exited"}}));
    EXPECT_EQ(capturer->start(), (CaptureError{3, "capture stopped"}));
}

TEST_F(CaptureFixture, StartFailuresAndStops) {
    // A target that never shows a window: error 2 after the wait, nothing captured instead.
    CaptureOptions o;
    o.targetApp = "+" + std::to_string(targetPid);
    EXPECT_EQ(make(o)->start(),
              (CaptureError{2, "target app '+200' has no capturable window; not capturing anything else"}));
    EXPECT_FALSE(desktop->lastStreamConfig());

    // A name that shows up while waiting is found on a later look.
    o.targetApp = "Editor";
    onSleep = [this] {
        window(10, targetPid, Rect(100, 50, 300, 200));
        onSleep = nullptr;
    };
    EXPECT_FALSE(make(o)->start());
    capturer->stop();

    // Stopped while waiting for the target.
    o.targetApp = "4242";
    onSleep = [this] { capturer->stop(); };
    EXPECT_EQ(make(o)->start(), (CaptureError{3, "capture stopped"}));
    onSleep = nullptr;

    // Stopped while the stream starts: start() succeeds, the stream is stopped at once.
    desktop->clearLogs();
    std::shared_ptr<ScreenCapturer>* self = &capturer;
    auto hooked = std::make_shared<HookedScreen>(platform.screen, [self] { (*self)->stop(); });
    EXPECT_FALSE(make({}, hooked)->start());
    auto calls = desktop->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "stream.stop"), calls.end());
    frame();
    EXPECT_TRUE(frames.empty());

    // No display at all, and the platform's own failures.
    desktop->setShareableContent(ShareableContent{});
    EXPECT_EQ(make({})->start(), (CaptureError{1, "no display to capture"}));
    desktop->setShareableContent(std::nullopt);
    desktop->failCall("screen.content", PlatformError{"no permission to record the screen"});
    EXPECT_EQ(make({})->start(), (CaptureError{std::nullopt, "no permission to record the screen"}));
}

// The owner acts on the kind, not on the words: a platform failure is a
// refusal when the screen may not be read, whatever its message says.
TEST_F(CaptureFixture, APlatformFailureIsARefusalOnlyWhenTheScreenMayNotBeRead) {
    struct Case {
        const char* call;
        bool permitted;
        const char* message;
        CaptureError::Kind kind;
    };
    const Case cases[] = {
        {"screen.content", true, "the user declined permission", CaptureError::Kind::failed},
        {"screen.content", false, "the X server went away", CaptureError::Kind::denied},
        {"stream.start", true, "no permission to record the screen", CaptureError::Kind::failed},
        {"stream.start", false, "cannot map shared memory", CaptureError::Kind::denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.permitted ? " permitted" : " refused"));
        desktop->setScreenPermission(c.permitted);
        desktop->failCall(c.call, PlatformError{c.message});
        EXPECT_EQ(make({})->start(), (CaptureError{std::nullopt, c.message, c.kind}));
        desktop->failCall(c.call, std::nullopt);
    }
    // The capturer's own errors are never refusals.
    desktop->setScreenPermission(false);
    desktop->setShareableContent(ShareableContent{});
    EXPECT_EQ(make({})->start(), (CaptureError{1, "no display to capture", CaptureError::Kind::failed}));
}

TEST_F(CaptureFixture, AStreamEndingByItselfIsReported) {
    ASSERT_FALSE(make({})->start());
    desktop->stopStreamsWithError(PlatformError{"the display went away"});
    EXPECT_EQ(errors, (std::vector<CaptureTrouble>{
                          {CaptureTrouble::Kind::streamFailed, "capture stopped: the display went away"}}));
}

TEST_F(CaptureFixture, ACapturerReleasedWhileItHandlesASampleWindsDownOnItsQueue) {
    ASSERT_FALSE(make({})->start());
    std::promise<void> inFrame, released;
    auto releasedSeen = released.get_future().share();
    onFrameHook = [&inFrame, releasedSeen] {
        inFrame.set_value();
        releasedSeen.wait();
    };
    std::weak_ptr<ScreenCapturer> weak = capturer;
    desktop->deliverFrame(ScreenSample::Status::complete, std::nullopt);
    inFrame.get_future().wait();
    capturer.reset();  // the sample job now holds the last reference
    released.set_value();
    // Until the capturer has let go of its services, the queue among them.
    while (!weak.expired() || encoder.use_count() > 1) std::this_thread::yield();
    EXPECT_EQ(frames.size(), 1u);
    // Later samples find no capturer and are let go.
    desktop->deliverFrame(ScreenSample::Status::complete, std::nullopt);
}

}  // namespace
}  // namespace taluvar
