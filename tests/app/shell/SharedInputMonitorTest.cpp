#include "app/shell/SharedInputMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taluvar {
namespace {

class CountingMonitor final : public InputMonitor {
  public:
    PlatformStatus start(std::function<void(const MonitoredEvent&)> onEvent) override {
        ++starts;
        if (refuse) return PlatformError{"no XInput 2"};
        this->onEvent = std::move(onEvent);
        return {};
    }
    void reenable() override { ++reenables; }
    void stop() override {
        ++stops;
        onEvent = nullptr;
    }
    std::function<void(const MonitoredEvent&)> onEvent;
    bool refuse = false;
    int starts = 0, stops = 0, reenables = 0;
};

MonitoredEvent click() {
    MonitoredEvent e;
    e.kind = MonitoredEvent::Kind::mouseDown;
    return e;
}

TEST(SharedInputMonitor, EveryListenerHearsEveryEventWhileTheMonitorRunsOnce) {
    auto real = std::make_shared<CountingMonitor>();
    auto shared = SharedInputMonitor::over(real);
    auto tap = shared->listener();
    auto clicks = shared->listener();
    std::vector<std::string> heard;
    ASSERT_TRUE(tap->start([&](const MonitoredEvent&) { heard.push_back("tap"); }).ok());
    ASSERT_TRUE(clicks->start([&](const MonitoredEvent&) { heard.push_back("clicks"); }).ok());
    EXPECT_EQ(real->starts, 1);
    real->onEvent(click());
    EXPECT_EQ(heard, (std::vector<std::string>{"tap", "clicks"}));

    // One listener going keeps the monitor for the other; the last one stops it.
    clicks->stop();
    clicks->stop();
    EXPECT_EQ(real->stops, 0);
    real->onEvent(click());
    EXPECT_EQ(heard.back(), "tap");
    EXPECT_EQ(heard.size(), 3u);
    tap->stop();
    EXPECT_EQ(real->stops, 1);

    // And a later listener starts it again.
    ASSERT_TRUE(clicks->start([&](const MonitoredEvent&) { heard.push_back("again"); }).ok());
    EXPECT_EQ(real->starts, 2);
    tap->reenable();
    EXPECT_EQ(real->reenables, 1);
}

TEST(SharedInputMonitor, AMonitorThatCannotStartIsReportedAndListensToNothing) {
    auto real = std::make_shared<CountingMonitor>();
    real->refuse = true;
    auto shared = SharedInputMonitor::over(real);
    auto tap = shared->listener();
    PlatformStatus status = tap->start([](const MonitoredEvent&) {});
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "no XInput 2");
    EXPECT_EQ(shared->listening(), 0u);
    tap->stop();
    EXPECT_EQ(real->stops, 0);
}

TEST(SharedInputMonitor, AListenerMayStopAnotherWhileAnEventIsDelivered) {
    auto real = std::make_shared<CountingMonitor>();
    auto shared = SharedInputMonitor::over(real);
    auto first = shared->listener();
    auto second = shared->listener();
    int secondHeard = 0;
    ASSERT_TRUE(first->start([&](const MonitoredEvent&) { second->stop(); }).ok());
    ASSERT_TRUE(second->start([&](const MonitoredEvent&) { ++secondHeard; }).ok());
    real->onEvent(click());
    EXPECT_EQ(secondHeard, 0);
    EXPECT_EQ(shared->listening(), 1u);
}

TEST(SharedInputMonitor, ADroppedListenerStopsListening) {
    auto real = std::make_shared<CountingMonitor>();
    auto shared = SharedInputMonitor::over(real);
    {
        auto tap = shared->listener();
        ASSERT_TRUE(tap->start([](const MonitoredEvent&) {}).ok());
    }
    EXPECT_EQ(real->stops, 1);
}

}  // namespace
}  // namespace taluvar
