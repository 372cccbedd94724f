#include "app/state/AppState.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

#include "app/checks/ProviderErrors.h"
#include "app/state/ReferenceDate.h"
#include "app/state/Relaunch.h"
#include "app/state/SettingsTable.h"
#include "client/runtime/SerialQueue.h"
#include "core/brain/BrainLaunch.h"
#include "core/brain/LiveProviders.h"
#include "core/system/Log.h"
#include "core/text/AppLocalization.h"
#include "core/text/TextCatalog.h"
#include "core/text/Whitespace.h"
#include "core/wire/Taluvar.h"

namespace taluvar {

namespace {

constexpr const char* reopenToSettingsKey = "reopenToSettings";
constexpr const char* onboardingResumePageKey = "onboardingResumePage";

}  // namespace

AppState::AppState(Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_settings(m_services.settings, m_services.log ? m_services.log : Log::sink(LogCategory::app)),
      m_timers(m_services.scheduler, m_services.mainThread),
      m_book({m_services.historyFile, m_services.persistHistory,
              m_services.log ? m_services.log : Log::sink(LogCategory::app),
              [this] { return m_services.now(); }, [this] { emitChanged(Field::tasks); },
              [this](std::function<void()> work) { runInBackground(std::move(work)); },
              m_services.mainThread}) {
    if (!m_services.log) m_services.log = Log::sink(LogCategory::app);
    if (!m_services.now) m_services.now = [] { return ReferenceDate::now(); };
    if (!m_services.background) m_backgroundQueue = std::make_unique<SerialQueue>("taluvar.app");
    if (!m_services.relaunch) m_services.relaunch = [] { return relaunchThisApplication(); };
    if (!m_services.quit) m_services.quit = [] { QCoreApplication::quit(); };
    if (!m_services.friendlyError) m_services.friendlyError = &ProviderDiagnostics::friendlyError;
    m_connection = std::make_unique<ConnectionController>(
        m_settings,
        ConnectionController::Services{
            m_services.brain, m_services.buddy, m_services.keychain, m_services.makeSession, m_timers,
            [this](std::function<void()> work) { runInBackground(std::move(work)); }, m_services.log},
        static_cast<ConnectionController::Host&>(*this));
    m_settings.setReport([this](const SettingChange& change) {
        if (change.kind != SettingChange::Kind::commit) emitChanged(change.field);
        m_connection->settingChanged(change);
    });
    m_book.loadHistory();
}

AppState::~AppState() {
    // The session goes first: its close may still report to the state.
    m_connection.reset();
}

void AppState::log(const std::string& line) const {
    m_services.log(line);
}

// ---- shown state

void AppState::setHotkeyConflict(std::optional<std::string> conflict) {
    m_hotkeyConflict = std::move(conflict);
    emitChanged(Field::hotkeyConflict);
}

void AppState::setSettingsPane(SettingsPane pane) {
    m_settingsPane = pane;
    emitChanged(Field::settingsPane);
}

void AppState::setStatus(ConnectionStatus status) {
    m_status = std::move(status);
    emitChanged(Field::status);
}

void AppState::setLabel(BuddyState label) {
    m_label = label;
    emitChanged(Field::label);
}

void AppState::setDraft(std::string draft) {
    m_draft = std::move(draft);
    emitChanged(Field::draft);
}

void AppState::setListeningFlag(bool listening) {
    m_listening = listening;
    emitChanged(Field::listening);
}

void AppState::setLiveFlag(bool live) {
    m_live = live;
    emitChanged(Field::live);
}

void AppState::setLiveDetail(std::optional<std::string> detail) {
    m_liveDetail = std::move(detail);
    emitChanged(Field::liveDetail);
}

void AppState::setLiveError(std::optional<std::string> error) {
    m_liveError = std::move(error);
    emitChanged(Field::liveError);
}

void AppState::setBrainNote(std::optional<std::string> note) {
    m_brainNote = std::move(note);
    emitChanged(Field::brainNote);
}

void AppState::setLastError(std::optional<std::string> error, std::optional<ErrorAction> action) {
    m_lastError = std::move(error);
    emitChanged(Field::lastError);
    m_lastErrorAction = action;
    emitChanged(Field::lastErrorAction);
}

void AppState::setDemo(DemoState demo) {
    m_demo = std::move(demo);
    emitChanged(Field::demo);
}

bool AppState::takeReopenToSettings() {
    if (!m_services.settings->get<bool>(reopenToSettingsKey).value_or(false)) return false;
    m_settings.remove(reopenToSettingsKey);
    return true;
}

// ---- derived values

InputMode AppState::effectiveMode() const {
    return BrainLaunch::effectiveMode(m_forcedMode.value_or(m_settings.mode()), m_settings.provider(),
                                      m_settings.driveConsent());
}

void AppState::reopenApp(bool openSettings) {
    if (openSettings) m_settings.store(reopenToSettingsKey, true);
    relaunch([this, openSettings](const std::string& why) {
        if (openSettings) m_settings.remove(reopenToSettingsKey);
        // Keep working with a brain of this process.
        m_connection->connect();
        setLastError(why, std::nullopt);
    });
}

void AppState::reopenOnboarding(int64_t page, std::function<void(const std::string&)> failed) {
    m_settings.store(onboardingResumePageKey, page);
    relaunch([this, failed = std::move(failed)](const std::string& why) {
        m_settings.remove(onboardingResumePageKey);
        // The dry run may have had a session on the brain that was stopped.
        if (m_connection->session()) m_connection->connect();
        if (failed) failed(why);
    });
}

std::optional<int64_t> AppState::takeOnboardingResumePage() {
    std::optional<int64_t> page = m_services.settings->get<int64_t>(onboardingResumePageKey);
    if (m_services.settings->value(onboardingResumePageKey)) m_settings.remove(onboardingResumePageKey);
    return page;
}

void AppState::relaunch(std::function<void(const std::string&)> failed) {
    std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<BrainControl> brain = m_services.brain;
    // The new process must not find the old brain still on its port.
    runInBackground([this, alive, brain, failed = std::move(failed)] {
        if (brain) brain->stop();
        m_timers.post([this, alive, failed] {
            if (alive.expired()) return;
            std::optional<std::string> failure = m_services.relaunch();
            if (!failure) {
                m_services.quit();
                return;
            }
            log("cannot start Noravel again: " + *failure);
            failed(L("Noravel could not restart itself: %@", *failure));
        });
    });
}

void AppState::runInBackground(std::function<void()> work) {
    if (m_services.background) {
        m_services.background(std::move(work));
    } else {
        m_backgroundQueue->async(std::move(work));
    }
}

bool AppState::hasKey(const std::string& account) const {
    return m_services.keychain && m_services.keychain->has(account);
}

bool AppState::screenPermitted() const {
    return m_services.permissions && m_services.permissions->screenRecording();
}

bool AppState::accessibilityPermitted() const {
    return m_services.permissions && m_services.permissions->accessibility();
}

// ---- voice

void AppState::stop() {
    if (m_voice) {
        m_voice->stop();
        return;
    }
    // Without voice there is no microphone to stop; the agent still stops.
    m_pendingText.clear();
    if (AppSession* session = m_connection->session()) session->userStop();
}

void AppState::endLive(bool notify, bool keepError) {
    if (m_voice) m_voice->endLive(notify, keepError);
}

std::string AppState::friendlyLiveError(const std::string& code) const {
    return m_voice ? m_voice->friendlyLiveError(code) : code;
}

}  // namespace taluvar
