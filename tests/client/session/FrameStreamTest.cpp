// The frame stream on its own over the simulated desktop, the session played by recording hooks.
#include "client/session/FrameStream.h"

#include <gtest/gtest.h>

#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "backends/sim/SimDesktop.h"

namespace taluvar {
namespace {

class FrameStreamTest : public ::testing::Test {
  protected:
    FrameStream& make() {
        desktop->setDisplays({{1, Rect(0, 0, 1280, 800), DisplayMode{1280, 1280}}}, 1);
        services.platform = desktop->platform();
        services.mainThread = dispatcher;
        services.scheduler = scheduler;
        services.sleep = [](std::chrono::milliseconds) {};
        auto apps = std::make_shared<Apps>(*services.platform.workspace, *services.platform.windows, 0);
        auto clock = std::make_shared<SessionClock>(0, [] { return uint64_t{0}; });
        FrameStream::Hooks hooks;
        hooks.onMain = [d = dispatcher](std::function<void()> w) { d->post(std::move(w)); };
        hooks.linkOpen = [this] { return open; };
        hooks.send = [this](const CapturedFrame& f) { sent.push_back(f.seq); };
        hooks.sent = [this](const CapturedFrame& f) { reported.push_back(f.seq); };
        hooks.log = [this](const std::string& line) { logs.push_back(line); };
        hooks.captureError = [](const CaptureError&) {};
        stream = std::make_unique<FrameStream>(config, services, apps, captureQueue, clock, hooks);
        return *stream;
    }

    // A frame of `width` pixels over the whole display.
    static CapturedFrame frame(uint32_t seq, double ts, int64_t width,
                               std::optional<std::vector<int64_t>> changed = std::nullopt) {
        CapturedFrame f;
        f.seq = seq;
        f.ts = ts;
        f.width = width;
        f.height = 100;
        f.display = DisplayGeometry{1, 0, 0, 1280, 800, 1};
        f.changedRect = std::move(changed);
        return f;
    }

    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    std::shared_ptr<sim::ManualDispatcher> dispatcher = std::make_shared<sim::ManualDispatcher>();
    std::shared_ptr<sim::ManualScheduler> scheduler = std::make_shared<sim::ManualScheduler>(10.0);
    std::shared_ptr<SerialQueue> captureQueue = std::make_shared<SerialQueue>("taluvar.capture");
    SessionConfig config;
    SessionServices services;
    std::unique_ptr<FrameStream> stream;
    bool open = true;
    std::vector<uint32_t> sent, reported;
    std::vector<std::string> logs;
};

TEST_F(FrameStreamTest, MappingsOfFramesSentAndTheLatestForAnyOther) {
    FrameStream& s = make();
    EXPECT_FALSE(s.mapping(std::nullopt));
    open = false;
    s.received(frame(1, 1.0, 100));
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(s.latest());  // a frame the brain never saw maps nothing

    open = true;
    for (uint32_t seq = 2; seq < 2 + FrameStream::frameMappings + 1; ++seq) s.received(frame(seq, 1.0, seq));
    EXPECT_EQ(sent.size(), FrameStream::frameMappings + 1);
    EXPECT_EQ(reported, sent);
    const uint32_t last = 2 + FrameStream::frameMappings;
    EXPECT_EQ(s.mapping(last - 1)->shotW, last - 1);
    EXPECT_EQ(s.mapping(std::nullopt)->shotW, last);
    // The oldest mapping has gone; its frame maps as the latest one does.
    EXPECT_EQ(s.mapping(2)->shotW, last);
    EXPECT_EQ(s.mapping(3)->shotW, 3);
}

TEST_F(FrameStreamTest, APointIsStaleOnlyWhereALaterFrameChangedIt) {
    config.staleMs = 1000;
    FrameStream& s = make();
    s.received(frame(1, 1.0, 1280));
    s.received(frame(2, 1.5, 1280, std::vector<int64_t>{0, 0, 100, 100}));
    const int64_t radius = 10;
    EXPECT_TRUE(s.isStale(1, 3.0, PixelPoint{50, 50}, radius));
    EXPECT_FALSE(s.isStale(1, 3.0, PixelPoint{600, 600}, radius));
    EXPECT_FALSE(s.isStale(1, 1.5, PixelPoint{50, 50}, radius));  // young enough
    EXPECT_FALSE(s.isStale(2, 3.0, PixelPoint{50, 50}, radius));  // nothing came after it
}

TEST_F(FrameStreamTest, TheTargetWatchGoesAtStop) {
    config.targetApp = "Notes";
    config.captureEnabled = true;
    FrameStream& s = make();
    const size_t before = desktop->workspaceObservers();
    s.start();
    EXPECT_EQ(desktop->workspaceObservers(), before + 2);
    s.stop();
    EXPECT_EQ(desktop->workspaceObservers(), before);
    captureQueue->sync([] {});
    dispatcher->runPending();
}

}  // namespace
}  // namespace taluvar
