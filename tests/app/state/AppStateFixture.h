#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/state/AppState.h"
#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "backends/sim/MemoryKeychain.h"
#include "backends/sim/SimDesktop.h"
#include "client/runtime/DeferredFileWriter.h"
#include "support/TemporaryFolder.h"

namespace taluvar::test {

// A session that records what it is asked and lets the test play its reports.
class ScriptedSession final : public AppSession {
  public:
    explicit ScriptedSession(SessionConfig c) : config(std::move(c)) {}
    void setEvents(SessionEvents e) override { events = std::move(e); }
    void setIsMicActive(std::function<bool()> f) override { isMicActive = std::move(f); }
    void start() override { ++starts; }
    void close() override { ++closes; }
    void sendText(const std::string& text) override { sent.push_back(text); }
    void userStop() override { ++userStops; }
    void startLive(const std::string& provider) override { liveStarts.push_back(provider); }

    SessionConfig config;
    SessionEvents events;
    std::function<bool()> isMicActive;
    int starts = 0;
    int closes = 0;
    int userStops = 0;
    std::vector<std::string> sent;
    std::vector<std::string> liveStarts;
};

// A brain whose answers the test gives.
class ScriptedBrain final : public BrainControl {
  public:
    struct Ensure {
        std::string url, spec;
        std::map<std::string, std::string> keys;
        std::function<void(Outcome)> done;
    };
    bool running() const override { return isRunning; }
    void ensure(const std::string& url, const std::string& spec,
                const std::map<std::string, std::string>& keys, std::function<void(Outcome)> done) override {
        ensures.push_back({url, spec, keys, std::move(done)});
    }
    void stop() override {
        ++stops;
        isRunning = false;
    }
    // Answers the oldest pending ensure.
    void answer(Outcome outcome) {
        ASSERT_FALSE(ensures.empty());
        auto done = ensures.front().done;
        answered.push_back(ensures.front());
        ensures.pop_front();
        done(outcome);
    }

    bool isRunning = false;
    int stops = 0;
    std::deque<Ensure> ensures;
    std::vector<Ensure> answered;
};

class RecordingBuddy final : public BuddyControl {
  public:
    void setVisible(bool v) override { calls.push_back(std::string("visible ") + (v ? "true" : "false")); }
    void setFollowPointer(bool f) override {
        calls.push_back(std::string("follow ") + (f ? "true" : "false"));
    }
    void set(BuddyState state, std::optional<std::string> text) override {
        calls.push_back("set " + std::string(rawValue(state)) + (text ? " " + *text : ""));
    }
    void showError(const std::string& text) override { calls.push_back("error " + text); }
    void say(const std::string& text) override { calls.push_back("say " + text); }
    void setOnStop(std::function<void()> f) override { onStop = std::move(f); }
    void setVisibleToCapture(bool v) override {
        calls.push_back(std::string("capture ") + (v ? "true" : "false"));
    }
    std::vector<std::string> calls;
    std::function<void()> onStop;
};

class RecordingVoice final : public VoiceControl {
  public:
    void stop() override { calls.push_back("stop"); }
    void endLive(bool notify, bool keepError) override {
        calls.push_back(std::string("endLive ") + (notify ? "notify" : "quiet") +
                        (keepError ? " keep" : " clear"));
    }
    std::string friendlyLiveError(const std::string& code) override { return "friendly " + code; }
    std::vector<std::string> calls;
};

// One application state over recording fakes, a manual clock and a settings
// file and history file in a temporary folder.
class AppStateTest : public ::testing::Test {
  protected:
    TemporaryFolder folder;
    std::filesystem::path settingsFile = folder / "config/Noravel/settings.json";
    std::filesystem::path historyFile = folder / "data/Noravel/history.json";
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    std::shared_ptr<sim::MemoryKeychain> keychain = std::make_shared<sim::MemoryKeychain>();
    std::shared_ptr<ScriptedBrain> brain = std::make_shared<ScriptedBrain>();
    std::shared_ptr<RecordingBuddy> buddy = std::make_shared<RecordingBuddy>();
    std::shared_ptr<sim::ManualScheduler> scheduler = std::make_shared<sim::ManualScheduler>();
    std::shared_ptr<sim::ManualDispatcher> mainThread = std::make_shared<sim::ManualDispatcher>();
    std::vector<std::function<void()>> backgroundWork;
    std::vector<ScriptedSession*> sessions;  // every session made, owned by the state
    // Makes the state's sessions instead of scripted ones when set.
    std::function<std::unique_ptr<AppSession>(const SessionConfig&)> makeOtherSession;
    std::vector<std::string> logged;
    std::vector<std::string> explained;
    std::vector<std::string> openedPanes;
    // Shows what it was given; none leaves the state its default.
    AppState::FriendlyError friendlyError = [](int status, const std::string& raw, const std::string& name,
                                               const std::string& vendor, const std::string& model) {
        return "explained " + std::to_string(status) + " " + name + " " + vendor + " " + model + ": " + raw;
    };
    double wallClock = 1000;
    std::optional<std::string> relaunchFailure;
    int relaunches = 0;
    int quits = 0;
    std::unique_ptr<AppState> state;

    // Writes settings before the state reads them.
    void storeSetting(const std::string& key, JSONValue value) {
        SettingsStore(settingsFile).setValue(key, value);
    }
    [[nodiscard]] std::optional<JSONValue> storedSetting(const std::string& key) const {
        return SettingsStore(settingsFile).value(key);
    }

    // Called before make(): the settings and the history are written as the
    // application writes them, a moment after a change, on the background.
    void writeLater() {
        auto writer = [this](std::function<void(const std::string&)> write) {
            return std::make_shared<DeferredFileWriter>(
                std::move(write), scheduler,
                [this](std::function<void()> work) { backgroundWork.push_back(std::move(work)); });
        };
        settingsWriter = writer([this](const std::string& text) {
            ++settingsWrites;
            SettingsStore::writeFile(settingsFile, text);
        });
        historyWriter = writer([this](const std::string& text) {
            ++historyWrites;
            (void)HistoryStore::writeFile(historyFile, text, nullptr);
        });
    }
    std::shared_ptr<DeferredFileWriter> settingsWriter;
    std::shared_ptr<DeferredFileWriter> historyWriter;
    int settingsWrites = 0;
    int historyWrites = 0;

    // The desktop's probes when unset.
    std::shared_ptr<PermissionProbe> permissionProbe;

    AppState& make() {
        AppState::Services s;
        s.settings = std::make_shared<SettingsStore>(settingsFile);
        if (settingsWriter) {
            s.settings = std::make_shared<SettingsStore>(
                settingsFile, [w = settingsWriter](std::string text) { w->write(std::move(text)); });
        }
        if (historyWriter)
            s.persistHistory = [w = historyWriter](HistoryStore::Encode encode) {
                w->writeProduced(std::move(encode));
            };
        s.historyFile = historyFile;
        s.keychain = keychain;
        s.permissions = permissionProbe ? permissionProbe : desktop->platform().permissions;
        s.privacy = PrivacySettings{s.permissions,
                                    [this](const std::string& pane) -> PlatformStatus {
                                        openedPanes.push_back(pane);
                                        return {};
                                    },
                                    [this](const std::string& text) { explained.push_back(text); }};
        s.brain = brain;
        s.buddy = buddy;
        s.makeSession = [this](const SessionConfig& config) -> std::unique_ptr<AppSession> {
            if (makeOtherSession) return makeOtherSession(config);
            auto session = std::make_unique<ScriptedSession>(config);
            sessions.push_back(session.get());
            return session;
        };
        s.scheduler = scheduler;
        s.mainThread = mainThread;
        s.background = [this](std::function<void()> work) { backgroundWork.push_back(std::move(work)); };
        s.now = [this] { return wallClock; };
        s.log = [this](const std::string& line) { logged.push_back(line); };
        s.friendlyError = friendlyError;
        s.relaunch = [this] {
            ++relaunches;
            return relaunchFailure;
        };
        s.quit = [this] { ++quits; };
        state = std::make_unique<AppState>(std::move(s));
        return *state;
    }

    // Fields signalled, in order, from now on.
    std::vector<AppState::Field>& watch() {
        QObject::connect(state.get(), &AppState::changed,
                         [this](AppState::Field f) { signalled.push_back(f); });
        return signalled;
    }
    std::vector<AppState::Field> signalled;

    void runBackground() {
        auto work = std::move(backgroundWork);
        backgroundWork.clear();
        for (auto& w : work) w();
        mainThread->runPending();
    }
    void advance(std::chrono::milliseconds by) {
        scheduler->advance(by);
        mainThread->runPending();
    }
    ScriptedSession& lastSession() {
        EXPECT_FALSE(sessions.empty());
        return *sessions.back();
    }
    // Connects without a brain to start and lets the session say it is up.
    ScriptedSession& connected() {
        state->settings().setAutoStartBrain(false);
        state->connection().connect();
        ScriptedSession& session = lastSession();
        session.events.connected(SessionCreated{"s1"});
        return session;
    }
};

}  // namespace taluvar::test
