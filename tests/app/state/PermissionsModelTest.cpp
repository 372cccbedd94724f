#include "app/state/PermissionsModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "backends/sim/SimDesktop.h"

namespace taluvar {
namespace {

struct PermissionsFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    std::shared_ptr<PermissionProbe> probe = desktop->platform().permissions;
    std::shared_ptr<sim::ManualScheduler> clock = std::make_shared<sim::ManualScheduler>();
    std::shared_ptr<sim::ManualDispatcher> main = std::make_shared<sim::ManualDispatcher>();
    MainTimers timers{clock, main};

    void denyAll() {
        desktop->setScreenPermission(false);
        desktop->setAccessibilityTrusted(false);
        desktop->setMicrophonePermission(MicrophonePermission::denied);
        desktop->setInputMonitoringPermission(false);
    }
    size_t screenChecks() const {
        auto calls = desktop->calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), "permissions.screen"));
    }
    // Second by second, as the main thread would run each tick when it falls due.
    void advance(std::chrono::milliseconds by) {
        while (by.count() > 0) {
            auto step = std::min(by, std::chrono::milliseconds(1000));
            clock->advance(step);
            main->runPending();
            by -= step;
        }
    }
};

TEST_F(PermissionsFixture, StartsFromOneReadingAndPollsOnceASecondWithOneTimer) {
    denyAll();
    PermissionsModel model(probe, timers);
    EXPECT_FALSE(model.screen() || model.accessibility() || model.microphone() || model.inputMonitoring());
    EXPECT_FALSE(model.polling());
    EXPECT_EQ(screenChecks(), 1u);
    advance(std::chrono::seconds(5));
    EXPECT_EQ(screenChecks(), 1u);

    model.poll();
    model.poll();
    EXPECT_TRUE(model.polling());
    EXPECT_EQ(screenChecks(), 3u);
    desktop->setScreenPermission(true);
    desktop->setMicrophonePermission(MicrophonePermission::authorized);
    advance(std::chrono::milliseconds(999));
    EXPECT_FALSE(model.screen());
    advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(model.screen());
    EXPECT_TRUE(model.microphone());
    EXPECT_EQ(screenChecks(), 4u);  // one tick: the first timer was replaced, not doubled
    advance(std::chrono::seconds(3));
    EXPECT_EQ(screenChecks(), 7u);

    model.stopPolling();
    desktop->setScreenPermission(false);
    advance(std::chrono::seconds(3));
    EXPECT_TRUE(model.screen());
    EXPECT_EQ(screenChecks(), 7u);
    model.refresh();
    EXPECT_FALSE(model.screen());
}

TEST_F(PermissionsFixture, EveryRefreshSignalsEveryFieldChangedOrNot) {
    PermissionsModel model(probe, timers);
    int signals = 0;
    for (auto sig : {&PermissionsModel::screenChanged, &PermissionsModel::accessibilityChanged,
                     &PermissionsModel::microphoneChanged, &PermissionsModel::inputMonitoringChanged})
        QObject::connect(&model, sig, [&] { ++signals; });
    model.refresh();
    EXPECT_EQ(signals, 4);
    model.refresh();
    EXPECT_EQ(signals, 8);
}

TEST_F(PermissionsFixture, APollTickAfterTheModelIsGoneDoesNothing) {
    {
        PermissionsModel model(probe, timers);
        model.poll();
    }
    const size_t before = screenChecks();
    advance(std::chrono::seconds(2));
    EXPECT_EQ(screenChecks(), before);
}

TEST_F(PermissionsFixture, RequestsCheckAgainAndOpenThePlaceToFixIt) {
    std::vector<std::string> opened, explained;
    bool soundSettingsOpen = true;
    PrivacySettings settings{probe,
                             [&](const std::string& pane) -> PlatformStatus {
                                 opened.push_back(pane);
                                 if (soundSettingsOpen) return {};
                                 return PlatformError{"no settings application"};
                             },
                             [&](const std::string& text) { explained.push_back(text); }};
    int refreshed = 0;
    auto refresh = [&] { ++refreshed; };

    // Granted: the microphone refreshes, the others do nothing visible.
    for (PrivacyPane pane : {PrivacyPane::screenCapture, PrivacyPane::accessibility, PrivacyPane::listenEvent,
                             PrivacyPane::microphone})
        PermissionsModel::request(pane, settings, refresh);
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(opened.empty() && explained.empty());

    // Missing: the microphone opens the sound settings; the rest explain what to check.
    denyAll();
    PermissionsModel::request(PrivacyPane::microphone, settings, refresh);
    EXPECT_EQ(opened, std::vector<std::string>{"com.apple.Sound-Settings.extension"});
    EXPECT_TRUE(explained.empty());
    for (PrivacyPane pane :
         {PrivacyPane::screenCapture, PrivacyPane::accessibility, PrivacyPane::listenEvent})
        PermissionsModel::request(pane, settings, refresh);
    ASSERT_EQ(explained.size(), 3u);
    EXPECT_EQ(explained[0], PermissionsModel::guidance(PrivacyPane::screenCapture));
    EXPECT_EQ(explained[2], PermissionsModel::guidance(PrivacyPane::listenEvent));
    EXPECT_EQ(refreshed, 1);

    // Without a settings application the microphone is explained too.
    soundSettingsOpen = false;
    PermissionsModel::request(PrivacyPane::microphone, settings, refresh);
    ASSERT_EQ(explained.size(), 4u);
    EXPECT_EQ(explained[3],
              "Microphone access is off. Check that a microphone is connected and not muted in your sound "
              "settings.");

    // Speech recognition is only ever opened, granted or not.
    desktop->setSpeechAuthorization(SpeechAuthorization::authorized);
    PermissionsModel::request(PrivacyPane::speechRecognition, settings, refresh);
    ASSERT_EQ(explained.size(), 5u);
    EXPECT_EQ(explained[4], PermissionsModel::guidance(PrivacyPane::speechRecognition));
}

TEST(PrivacyPane, RawValues) {
    EXPECT_EQ(rawValue(PrivacyPane::screenCapture), "Privacy_ScreenCapture");
    EXPECT_EQ(rawValue(PrivacyPane::listenEvent), "Privacy_ListenEvent");
    EXPECT_EQ(privacyPaneFromRaw("Privacy_SpeechRecognition"), PrivacyPane::speechRecognition);
    EXPECT_FALSE(privacyPaneFromRaw("privacy_microphone"));
}

}  // namespace
}  // namespace taluvar
