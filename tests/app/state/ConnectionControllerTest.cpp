// The controller alone, over the settings part: what a write does to the brain
// and the session, with nobody calling anything but the setter.
#include "app/state/ConnectionController.h"

#include <chrono>

#include "AppStateFixture.h"

namespace taluvar::test {
namespace {

using namespace std::chrono_literals;

// The windows' state as the controller sees it: what it was told.
class RecordingHost final : public ConnectionController::Host {
  public:
    void showStatus(ConnectionStatus s) override { statuses.push_back(std::move(s)); }
    void showBrainNote(std::optional<std::string>) override {}
    void brainRestarting() override { ++restarting; }
    void connectionFailed(const std::string& reason) override { failed.push_back(reason); }
    void sessionReady(AppSession&) override { ++ready; }
    void sessionLost(const DisconnectReason& reason) override { lost.push_back(reason.text); }
    void sessionClosed() override { ++closed; }
    SessionEvents sessionReports() override { return {}; }
    InputMode sessionMode() const override { return InputMode::background; }
    bool micActive() const override { return false; }
    void stopRequested() override {}

    std::vector<ConnectionStatus> statuses;
    int restarting = 0;
    std::vector<std::string> failed;
    int ready = 0;
    std::vector<std::string> lost;
    int closed = 0;
};

class ConnectionControllerTest : public ::testing::Test {
  protected:
    TemporaryFolder folder;
    std::filesystem::path settingsFile = folder / "settings.json";
    std::shared_ptr<ScriptedBrain> brain = std::make_shared<ScriptedBrain>();
    std::shared_ptr<RecordingBuddy> buddy = std::make_shared<RecordingBuddy>();
    std::shared_ptr<sim::ManualScheduler> scheduler = std::make_shared<sim::ManualScheduler>();
    std::shared_ptr<sim::ManualDispatcher> mainThread = std::make_shared<sim::ManualDispatcher>();
    std::vector<std::function<void()>> backgroundWork;
    std::vector<ScriptedSession*> sessions;
    int talkKeyApplied = 0;
    RecordingHost host;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ConnectionController> controller;

    // Settings over a fresh file, their writes reported to the controller
    // only, a session up and a brain of this application running.
    void make() {
        controller.reset();
        std::filesystem::remove(settingsFile);
        sessions.clear();
        backgroundWork.clear();
        brain = std::make_shared<ScriptedBrain>();
        buddy = std::make_shared<RecordingBuddy>();
        talkKeyApplied = 0;
        settings = std::make_unique<AppSettings>(std::make_shared<SettingsStore>(settingsFile),
                                                 [](const std::string&) {});
        ConnectionController::Services s{
            brain,
            buddy,
            nullptr,
            [this](const SessionConfig& config) -> std::unique_ptr<AppSession> {
                auto session = std::make_unique<ScriptedSession>(config);
                sessions.push_back(session.get());
                return session;
            },
            MainTimers(scheduler, mainThread),
            [this](std::function<void()> work) { backgroundWork.push_back(std::move(work)); },
            [](const std::string&) {}};
        controller = std::make_unique<ConnectionController>(*settings, std::move(s), host);
        controller->setTalkKeyEffect([this] { ++talkKeyApplied; });
        settings->setReport([this](const SettingChange& change) { controller->settingChanged(change); });
        settings->setAutoStartBrain(false);
        controller->connect();
        ASSERT_EQ(sessions.size(), 1u);
        sessions.back()->events.connected(SessionCreated{"s1"});
        brain->isRunning = true;
        buddy->calls.clear();
    }
    void settle() {
        for (int i = 0; i < 2; ++i) {
            scheduler->advance(2s);
            mainThread->runPending();
            auto work = std::move(backgroundWork);
            backgroundWork.clear();
            for (auto& w : work) w();
            mainThread->runPending();
        }
    }
};

TEST_F(ConnectionControllerTest, AWriteThroughTheSettingsPartAloneRunsItsRowsEffect) {
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> write;
        size_t stoppedAtOnce;  // brain stops asked before any time passes
        int stops;             // brain stops in all
        size_t sessions;       // sessions made in all, the first one included
        std::vector<std::string> buddy;
        int talkKey;
    };
    const Case cases[] = {
        {"a new mode reconnects", [](AppSettings& s) { s.setMode(InputMode::dryRun); }, 0, 0, 2, {}, 0},
        {"the same mode does nothing",
         [](AppSettings& s) { s.setMode(InputMode::background); },
         0,
         0,
         1,
         {},
         0},
        {"safety restarts now", [](AppSettings& s) { s.setConfirmRisky(false); }, 1, 1, 2, {}, 0},
        {"the same speed does nothing", [](AppSettings& s) { s.setSpeed(0.5); }, 0, 0, 1, {}, 0},
        {"an address restarts after the pause",
         [](AppSettings& s) { s.setCustomBaseURL("https://relay.example/v1", "Custom"); },
         0,
         1,
         2,
         {},
         0},
        {"a provider written alone waits for its commit",
         [](AppSettings& s) { s.setProvider("Anthropic"); },
         0,
         0,
         1,
         {},
         0},
        {"a model written alone waits for its commit",
         [](AppSettings& s) { s.setModel("gpt-4o"); },
         0,
         0,
         1,
         {},
         0},
        {"a typed model restarts after the pause",
         [](AppSettings& s) { s.typeModel("gpt-4o"); },
         0,
         1,
         2,
         {},
         0},
        {"a saved key restarts now", [](AppSettings& s) { s.keyChanged(); }, 1, 1, 2, {}, 0},
        {"the buddy is shown or hidden",
         [](AppSettings& s) { s.setShowBuddy(false); },
         0,
         0,
         1,
         {"visible false"},
         0},
        {"the talk key is registered again",
         [](AppSettings& s) { s.setTalkKey(TalkKey::fnKey); },
         0,
         0,
         1,
         {},
         1},
        {"the countdown waits for the next session",
         [](AppSettings& s) { s.setCountdown(7); },
         0,
         0,
         1,
         {},
         0},
        {"the brain's address waits for the next session",
         [](AppSettings& s) { s.setBrainURL("ws://127.0.0.1:9999/v1/session"); },
         0,
         0,
         1,
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        c.write(*settings);
        EXPECT_EQ(backgroundWork.size(), c.stoppedAtOnce);
        settle();
        EXPECT_EQ(brain->stops, c.stops);
        EXPECT_EQ(sessions.size(), c.sessions);
        std::vector<std::string> shown;  // a new session also sets what capture sees
        for (const std::string& call : buddy->calls)
            if (call.rfind("capture ", 0) != 0) shown.push_back(call);
        EXPECT_EQ(shown, c.buddy);
        EXPECT_EQ(talkKeyApplied, c.talkKey);
    }
    // What waits for the next session is in its configuration.
    make();
    settings->setCountdown(7);
    settings->setLetModelSeeTaluvar(true);
    EXPECT_EQ(controller->sessionConfig().confirmCountdown, 7.0);
    EXPECT_TRUE(controller->sessionConfig().capture.includeOwnWindows);
}

// A pick is one change: the provider, the default model it brings, and the
// commit restart the brain once; Return after typing cancels the pause.
TEST_F(ConnectionControllerTest, APickedProviderOrACommittedModelRestartsTheBrainOnce) {
    make();
    settings->setProvider("Anthropic");
    settings->setModel("claude-haiku-5-5");
    settings->commit(StateField::provider);
    EXPECT_EQ(backgroundWork.size(), 1u);
    settle();
    EXPECT_EQ(brain->stops, 1);
    EXPECT_EQ(sessions.size(), 2u);
    EXPECT_EQ(host.restarting, 1);

    make();
    const int restartingBefore = host.restarting;
    for (const char* typed : {"c", "cl", "claude"}) {
        settings->typeModel(typed);
        scheduler->advance(300ms);
        mainThread->runPending();
    }
    EXPECT_TRUE(backgroundWork.empty());
    settings->commit(StateField::model);
    EXPECT_EQ(backgroundWork.size(), 1u);
    settle();
    EXPECT_EQ(brain->stops, 1);
    EXPECT_EQ(host.restarting - restartingBefore, 1);
}

}  // namespace
}  // namespace taluvar::test
