#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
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
#include "app/state/ConnectionController.h"
#include "app/state/ConnectionStatus.h"
#include "app/state/DemoState.h"
#include "app/state/ErrorAction.h"
#include "app/state/HistoryStore.h"
#include "app/state/MainTimers.h"
#include "app/state/PermissionsModel.h"
#include "app/state/SettingsPane.h"
#include "app/state/StateField.h"
#include "app/state/TalkKey.h"
#include "app/state/TaskBook.h"
#include "app/state/TaskRecord.h"
#include "app/state/VoiceControl.h"
#include "client/platform/KeychainStore.h"
#include "client/platform/PermissionProbe.h"
#include "companion/model/BuddyState.h"
#include "core/system/LogSink.h"
#include "core/wire/InputMode.h"
#include "core/wire/SettingsStore.h"

namespace taluvar {

class SerialQueue;

// The application's state: what the windows show, with its two parts, the
// user's settings (settings()) and the connection to the brain that applies
// them (connection()). Every window observes it through changed(), the
// settings' writes included. Main thread only.
class AppState : public QObject, private ConnectionController::Host {
    Q_OBJECT

  public:
    using Field = StateField;

    // Provider error wording: (HTTP status, raw message, provider name, vendor, model).
    using FriendlyError = std::function<std::string(int, const std::string&, const std::string&,
                                                    const std::string&, const std::string&)>;

    struct Services {
        std::shared_ptr<SettingsStore> settings;
        std::filesystem::path historyFile;
        // Takes the history file's new text to write later; written at once when unset.
        HistoryStore::Persist persistHistory;
        std::shared_ptr<KeychainStore> keychain;
        std::shared_ptr<PermissionProbe> permissions;
        // The desktop's settings pages and explanations for the remedies.
        PrivacySettings privacy;
        std::shared_ptr<BrainControl> brain;
        std::shared_ptr<BuddyControl> buddy;
        SessionFactory makeSession;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<MainThreadDispatcher> mainThread;
        // Runs blocking work off the main thread; a queue of the state's own when unset.
        std::function<void(std::function<void()>)> background;
        // Wall-clock seconds since 2001-01-01 UTC, for task dates; the system clock when unset.
        std::function<double()> now;
        // The system log (the application's category) when unset.
        LogSink log;
        // The provider checks' wording of an HTTP failure; ProviderDiagnostics::friendlyError when unset.
        FriendlyError friendlyError;
        // Starts a new process of this application: none, or why it could not.
        std::function<std::optional<std::string>()> relaunch;
        // Ends the application.
        std::function<void()> quit;
    };

    // Gives every field its start value, then reads the settings and the task
    // history. Reading sets off none of the setters' actions.
    explicit AppState(Services services, QObject* parent = nullptr);
    ~AppState() override;

    // ---- persisted settings
    [[nodiscard]] AppSettings& settings() { return m_settings; }
    [[nodiscard]] const AppSettings& settings() const { return m_settings; }

    // ---- shown state
    [[nodiscard]] const std::optional<std::string>& hotkeyConflict() const { return m_hotkeyConflict; }
    void setHotkeyConflict(std::optional<std::string> conflict);
    [[nodiscard]] SettingsPane settingsPane() const { return m_settingsPane; }
    void setSettingsPane(SettingsPane pane);
    [[nodiscard]] const ConnectionStatus& status() const { return m_status; }
    [[nodiscard]] BuddyState label() const { return m_label; }
    [[nodiscard]] const std::string& draft() const { return m_draft; }
    void setDraft(std::string draft);
    // The voice operations write these two flags; switching Live on or off is theirs too.
    [[nodiscard]] bool listening() const { return m_listening; }
    void setListeningFlag(bool listening);
    [[nodiscard]] bool live() const { return m_live; }
    void setLiveFlag(bool live);
    [[nodiscard]] const std::optional<std::string>& liveDetail() const { return m_liveDetail; }
    void setLiveDetail(std::optional<std::string> detail);
    [[nodiscard]] const std::optional<std::string>& liveError() const { return m_liveError; }
    void setLiveError(std::optional<std::string> error);
    [[nodiscard]] const std::optional<std::string>& brainNote() const { return m_brainNote; }
    [[nodiscard]] const std::optional<std::string>& lastError() const { return m_lastError; }
    [[nodiscard]] const std::optional<ErrorAction>& lastErrorAction() const { return m_lastErrorAction; }
    // A problem the user can fix, with its remedy.
    void setLastError(std::optional<std::string> error, std::optional<ErrorAction> action);
    [[nodiscard]] const DemoState& demo() const { return m_demo; }
    // For the screenshot mode: the first-run demonstration as if it had run.
    void showSampleDemo(DemoState demo) { setDemo(std::move(demo)); }

    // ---- plain state
    [[nodiscard]] bool localLiveActive() const { return m_localLiveActive; }
    void setLocalLiveActive(bool active) { m_localLiveActive = active; }
    [[nodiscard]] const std::vector<std::string>& pendingText() const { return m_pendingText; }
    void dropPendingText() { m_pendingText.clear(); }
    [[nodiscard]] bool screenPermitted() const;
    [[nodiscard]] bool hasKey(const std::string& account) const;
    [[nodiscard]] const std::optional<InputMode>& forcedMode() const { return m_forcedMode; }
    [[nodiscard]] const std::string& demoSaid() const { return m_demoSaid; }
    [[nodiscard]] const std::optional<std::string>& demoTaskID() const { return m_demoTaskID; }
    // Called after a request from the popover was accepted.
    std::function<void()> onTaskSubmitted;
    // Brings up the settings window at a pane.
    std::function<void(SettingsPane)> onOpenSettings;
    // The voice operations; unset until voice is wired.
    void setVoice(VoiceControl* voice) { m_voice = voice; }

    // ---- derived values
    // The mode sessions, request checks and new tasks use.
    [[nodiscard]] InputMode effectiveMode() const;
    // Starts this application again once its brain has stopped; on a failure
    // to start it, stays running and says why.
    void reopenApp(bool openSettings);
    // Whether the last run relaunched to open the settings; consumes the request.
    [[nodiscard]] bool takeReopenToSettings();
    // The first-run window's relaunch: the next first-run window resumes at
    // `page`. On a failure to start, forgets the page, stays running and
    // passes the reason, in the interface language, to `failed`.
    void reopenOnboarding(int64_t page, std::function<void(const std::string& why)> failed);
    // The page stored by the last reopenOnboarding(); removed as it is read.
    [[nodiscard]] std::optional<int64_t> takeOnboardingResumePage();

    // ---- connecting: the brain, the session, and what each setting does to them
    [[nodiscard]] ConnectionController& connection() { return *m_connection; }
    [[nodiscard]] const ConnectionController& connection() const { return *m_connection; }

    // ---- requests and tasks
    void ask(const std::string& text, bool fromPopover);
    // The tasks and their history; each change of them signals Field::tasks.
    [[nodiscard]] TaskBook& book() { return m_book; }
    [[nodiscard]] const TaskBook& book() const { return m_book; }
    // For screenshots: shows a connection status, a buddy state and tasks as
    // if a session had reported them; the history file is not written.
    void showSample(ConnectionStatus status, BuddyState label, std::vector<TaskRecord> tasks);

    // ---- errors and remedies
    void runErrorAction(ErrorAction action);
    [[nodiscard]] std::optional<std::string> missingKey() const;
    // The brain's error as the banner shows it, with its remedy.
    void showBrainError(const ErrorEvent& error);
    [[nodiscard]] bool usesLocalVoice() const;
    [[nodiscard]] std::string liveEngineDescription() const;

    // ---- onboarding demo
    void runDemo();
    void demoProgress(const TaskUpdated& update);

    // ---- voice, through the voice operations
    // The user's stop of everything; without the voice operations it drops
    // the queued requests and stops the session.
    void stop();
    void endLive(bool notify, bool keepError);
    [[nodiscard]] std::string friendlyLiveError(const std::string& code) const;

  Q_SIGNALS:
    void changed(taluvar::AppState::Field field);

  private:
    // Starts this application again once its brain has stopped and quits;
    // on a failure to start, stays running and passes why to `failed`.
    void relaunch(std::function<void(const std::string& why)> failed);
    void emitChanged(Field field) { Q_EMIT changed(field); }

    void setStatus(ConnectionStatus status);
    void setLabel(BuddyState label);
    void setBrainNote(std::optional<std::string> note);
    void setDemo(DemoState demo);
    // A task report of the session: into the book, then what the dry run and
    // hands-free listening make of it.
    void taskUpdated(const TaskUpdated& update);

    // Requests waiting for a session and the dry run fail.
    void failPending(const std::string& reason);

    // ConnectionController::Host
    void showStatus(ConnectionStatus status) override { setStatus(std::move(status)); }
    void showBrainNote(std::optional<std::string> note) override { setBrainNote(std::move(note)); }
    void brainRestarting() override;
    void connectionFailed(const std::string& reason) override { failPending(reason); }
    void sessionReady(AppSession& session) override;
    void sessionLost(const DisconnectReason& reason) override;
    // Tasks a lost or closed session left "active" can no longer finish.
    void sessionClosed() override { m_book.stopActiveTasks(m_services.now()); }
    [[nodiscard]] SessionEvents sessionReports() override;
    [[nodiscard]] InputMode sessionMode() const override { return effectiveMode(); }
    [[nodiscard]] bool micActive() const override { return m_listening || m_live; }
    void stopRequested() override { stop(); }
    void liveStateChanged(const LiveState& state);
    void captureFailed(const CaptureError& error);

    [[nodiscard]] bool accessibilityPermitted() const;
    void runInBackground(std::function<void()> work);
    void log(const std::string& line) const;

    Services m_services;
    AppSettings m_settings;
    MainTimers m_timers;
    TaskBook m_book;
    std::unique_ptr<SerialQueue> m_backgroundQueue;
    std::unique_ptr<ConnectionController> m_connection;

    // shown
    std::optional<std::string> m_hotkeyConflict;
    SettingsPane m_settingsPane = SettingsPane::general;
    ConnectionStatus m_status;
    BuddyState m_label = BuddyState::idle;
    std::string m_draft;
    bool m_listening = false;
    bool m_live = false;
    std::optional<std::string> m_liveDetail;
    std::optional<std::string> m_liveError;
    std::optional<std::string> m_brainNote;
    std::optional<std::string> m_lastError;
    std::optional<ErrorAction> m_lastErrorAction;
    DemoState m_demo;

    // plain
    std::vector<std::string> m_pendingText;
    std::optional<InputMode> m_forcedMode;
    bool m_localLiveActive = false;
    std::string m_demoSaid;
    std::optional<std::string> m_demoTaskID;
    VoiceControl* m_voice = nullptr;
    // Posted work and timers hold this weakly and do nothing once the state is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
