#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/AppSession.h"
#include "app/state/AppSettings.h"
#include "app/state/BrainControl.h"
#include "app/state/BuddyControl.h"
#include "app/state/ConnectionStatus.h"
#include "app/state/MainTimers.h"
#include "app/state/SettingChange.h"
#include "app/state/SettingsTable.h"
#include "client/platform/KeychainStore.h"
#include "client/session/SessionConfig.h"
#include "client/session/SessionEvents.h"
#include "core/system/LogSink.h"

namespace taluvar {

// The one owner of "what does this setting change do to the running
// session?": it hears every write of the settings part and runs the effect
// the settings table gives the row (reconnect, restart the brain now or after
// the typing pause, the buddy, the talk key, or only the next session). It
// owns the brain's start and restart and the session's lifecycle, and builds
// each session's configuration. Main thread only.
class ConnectionController {
  public:
    // The state the windows show, as the connection tells it and asks of it.
    class Host {
      public:
        virtual ~Host() = default;
        virtual void showStatus(ConnectionStatus status) = 0;
        virtual void showBrainNote(std::optional<std::string> note) = 0;
        // The brain restarts for new settings: what it said before is cleared.
        virtual void brainRestarting() = 0;
        // No session could be had: requests waiting for one and the dry run fail.
        virtual void connectionFailed(const std::string& reason) = 0;
        // The session is up: waiting requests go out and Live resumes.
        virtual void sessionReady(AppSession& session) = 0;
        // The current session's link was lost, after the status says so: why,
        // and what the session was doing ends.
        virtual void sessionLost(const DisconnectReason& reason) = 0;
        // A session was closed: tasks it left active can no longer finish.
        virtual void sessionClosed() = 0;
        // What becomes of the session's other reports. Its errors, Live
        // states and capture errors are dropped once it is replaced.
        [[nodiscard]] virtual SessionEvents sessionReports() = 0;
        // The mode the next session runs in.
        [[nodiscard]] virtual InputMode sessionMode() const = 0;
        [[nodiscard]] virtual bool micActive() const = 0;
        // The buddy's stop button.
        virtual void stopRequested() = 0;
    };

    struct Services {
        std::shared_ptr<BrainControl> brain;
        std::shared_ptr<BuddyControl> buddy;
        std::shared_ptr<KeychainStore> keychain;
        SessionFactory makeSession;
        MainTimers timers;
        // Runs blocking work, such as stopping the brain, off the main thread.
        std::function<void(std::function<void()>)> background;
        LogSink log;
    };

    ConnectionController(const AppSettings& settings, Services services, Host& host);
    ~ConnectionController();
    ConnectionController(const ConnectionController&) = delete;
    ConnectionController& operator=(const ConnectionController&) = delete;

    // A write or commit of the settings part; runs the effect of its row.
    void settingChanged(const SettingChange& change);
    // Run when a talk key setting is written; the shell registers the key again.
    void setTalkKeyEffect(std::function<void()> apply) { m_talkKeyEffect = std::move(apply); }

    // Starts the brain where this application runs it, then a session.
    void connect();
    // Closes the session and stops the brain; for quitting.
    void shutdown();
    [[nodiscard]] AppSession* session() const { return m_session.get(); }
    // The keys and settings the brain is started with.
    [[nodiscard]] std::map<std::string, std::string> keychainKeys() const;
    // What the next session is made with.
    [[nodiscard]] SessionConfig sessionConfig() const;

  private:
    void apply(StateField field, SettingEffect effect);
    void openSession();
    // Lets a replaced session go once its own callback, if any, has returned.
    void retireSession();
    void restartBrain();
    void restartBrainAfterPause();
    [[nodiscard]] SessionEvents sessionEvents(uint64_t serial);
    [[nodiscard]] bool isCurrentSession(uint64_t serial) const {
        return m_session && serial == m_sessionSerial;
    }
    void sessionConnected();
    void sessionDisconnected(const DisconnectReason& reason);

    const AppSettings& m_settings;
    Services m_services;
    Host& m_host;
    std::function<void()> m_talkKeyEffect;
    std::unique_ptr<AppSession> m_session;
    uint64_t m_sessionSerial = 0;
    std::vector<std::unique_ptr<AppSession>> m_retired;
    TimerHandle m_brainRestart;
    // Posted work and timers hold this weakly and do nothing once the controller is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
