#include "app/state/ConnectionController.h"

#include <QUrl>

#include "core/brain/BrainLaunch.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

constexpr auto brainRestartDelay = std::chrono::milliseconds(700);

// The address when it is one a session can open.
bool isSessionAddress(const std::string& text) {
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("ws") || scheme == QLatin1String("wss")) &&
           !url.host().isEmpty();
}

}  // namespace

ConnectionController::ConnectionController(const AppSettings& settings, Services services, Host& host)
    : m_settings(settings), m_services(std::move(services)), m_host(host) {}

ConnectionController::~ConnectionController() {
    m_brainRestart.cancel();
    if (m_session) m_session->close();
}

// ---- settings and their effects

void ConnectionController::settingChanged(const SettingChange& change) {
    const SettingRow* row = SettingsTable::find(change.field);
    if (!row) return;
    const SettingEffect effect = row->effect;
    switch (change.kind) {
        case SettingChange::Kind::write:
            if (row->applied == SettingApplied::onCommit) return;
            break;
        case SettingChange::Kind::edit:
            break;
        case SettingChange::Kind::commit:
            if (effect == SettingEffect::restartBrainNow || effect == SettingEffect::restartBrainAfterPause) {
                restartBrain();
                return;
            }
            break;
    }
    // Reconnecting or restarting for a value it already had would only drop the session.
    const bool onlyWhenItDiffers =
        effect == SettingEffect::reconnect || effect == SettingEffect::restartBrainNow;
    if (onlyWhenItDiffers && !change.differs) return;
    apply(change.field, effect);
}

void ConnectionController::apply(StateField field, SettingEffect effect) {
    switch (effect) {
        case SettingEffect::none:
        case SettingEffect::nextSession:  // sessionConfig() and connect() read them
            return;
        case SettingEffect::talkKey:
            if (m_talkKeyEffect) m_talkKeyEffect();
            return;
        case SettingEffect::buddy:
            if (!m_services.buddy) return;
            if (field == StateField::showBuddy) m_services.buddy->setVisible(m_settings.showBuddy());
            if (field == StateField::followCursor)
                m_services.buddy->setFollowPointer(m_settings.followCursor());
            return;
        case SettingEffect::reconnect:
            if (!m_session) return;
            retireSession();
            m_host.showStatus(ConnectionStatus::off());
            connect();
            return;
        case SettingEffect::restartBrainNow:
            restartBrain();
            return;
        case SettingEffect::restartBrainAfterPause:
            restartBrainAfterPause();
            return;
    }
}

void ConnectionController::restartBrain() {
    m_brainRestart.cancel();
    m_brainRestart = {};
    m_host.brainRestarting();
    if (m_services.brain && m_services.brain->running()) {
        std::weak_ptr<bool> alive = m_alive;
        std::shared_ptr<BrainControl> brain = m_services.brain;
        MainTimers timers = m_services.timers;
        m_services.background([this, alive, brain, timers] {
            brain->stop();
            timers.post([this, alive] {
                if (!alive.expired()) connect();
            });
        });
        return;
    }
    if (m_session) connect();
}

void ConnectionController::restartBrainAfterPause() {
    m_brainRestart.cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_brainRestart = m_services.timers.after(brainRestartDelay, [this, alive] {
        if (!alive.expired()) restartBrain();
    });
}

std::map<std::string, std::string> ConnectionController::keychainKeys() const {
    std::map<std::string, std::string> keys;
    if (m_services.keychain) {
        for (const std::string& account : BrainLaunch::keyAccounts()) {
            if (std::optional<std::string> key = m_services.keychain->read(account)) keys[account] = *key;
        }
    }
    for (const BrainLaunch::Provider& provider : BrainLaunch::providers()) {
        std::string override = m_settings.customBaseURL(provider.name);
        if (!override.empty()) keys[provider.baseURLEnv()] = override;
    }
    const double speed = m_settings.speed();
    keys["TALUVAR_RISK_CHECK"] = m_settings.confirmRisky() ? "mutating" : "off";
    keys["TALUVAR_APP_RESPONSE_TIMEOUT_S"] = speed < 0.25 ? "1.2" : speed > 0.75 ? "0.25" : "0.5";
    return keys;
}

// ---- the session's lifecycle

void ConnectionController::connect() {
    retireSession();
    m_host.showStatus(ConnectionStatus::connecting());
    const std::string& url = m_settings.brainURL();
    if (m_settings.autoStartBrain() && m_services.brain && BrainLaunch::localEndpoint(url)) {
        m_host.showBrainNote(m_services.brain->running() ? std::nullopt
                                                         : std::optional(L("Starting the brain")));
        std::weak_ptr<bool> alive = m_alive;
        m_services.brain->ensure(
            url, BrainLaunch::spec(m_settings.provider(), m_settings.model()), keychainKeys(),
            [this, alive](BrainControl::Outcome outcome) {
                if (alive.expired()) return;
                switch (outcome.kind) {
                    case BrainControl::Outcome::Kind::failed:
                        m_host.showBrainNote(outcome.text);
                        m_host.showStatus(ConnectionStatus::unreachable(outcome.text));
                        m_host.connectionFailed(outcome.text);
                        return;
                    case BrainControl::Outcome::Kind::alreadyRunning:
                        m_host.showBrainNote(m_services.brain->running()
                                                 ? std::nullopt
                                                 : std::optional(L("Using the brain already running at %@",
                                                                   m_settings.brainURL())));
                        openSession();
                        return;
                    case BrainControl::Outcome::Kind::started:
                        m_host.showBrainNote(std::nullopt);
                        openSession();
                        return;
                }
            });
        return;
    }
    openSession();
}

SessionConfig ConnectionController::sessionConfig() const {
    SessionConfig config;
    if (isSessionAddress(m_settings.brainURL())) config.brainURL = m_settings.brainURL();
    config.mode = m_host.sessionMode();
    config.driveConsent = m_settings.driveConsent();
    config.capture.includeOwnWindows = m_settings.letModelSeeTaluvar();
    config.confirmCountdown = static_cast<double>(m_settings.countdown());
    config.speakLive = true;
    return config;
}

void ConnectionController::openSession() {
    retireSession();
    const SessionConfig config = sessionConfig();
    if (m_services.buddy) m_services.buddy->setVisibleToCapture(config.capture.includeOwnWindows);
    if (!m_services.makeSession) {
        m_services.log("no client session can be made");
        return;
    }
    std::unique_ptr<AppSession> session = m_services.makeSession(config);
    if (!session) {
        m_services.log("the client session could not be made");
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    session->setIsMicActive([this, alive] { return !alive.expired() && m_host.micActive(); });
    const uint64_t serial = ++m_sessionSerial;
    session->setEvents(sessionEvents(serial));
    // Stored first: whoever follows the status, like the voice's frame sink, finds the new session.
    m_session = std::move(session);
    m_host.showStatus(ConnectionStatus::connecting());
    m_session->start();
    if (m_services.buddy) {
        m_services.buddy->setOnStop([this, alive] {
            if (!alive.expired()) m_host.stopRequested();
        });
    }
}

void ConnectionController::retireSession() {
    if (!m_session) return;
    m_session->close();
    // The session may be the one whose report got us here: it goes once that report has returned.
    m_retired.push_back(std::move(m_session));
    std::weak_ptr<bool> alive = m_alive;
    m_services.timers.post([this, alive] {
        if (!alive.expired()) m_retired.clear();
    });
    m_host.sessionClosed();
}

void ConnectionController::shutdown() {
    m_brainRestart.cancel();
    retireSession();
    if (m_services.brain) m_services.brain->stop();
}

SessionEvents ConnectionController::sessionEvents(uint64_t serial) {
    std::weak_ptr<bool> alive = m_alive;
    // Reports of a replaced session are dropped by these.
    auto current = [this, alive, serial] { return !alive.expired() && isCurrentSession(serial); };
    auto onlyCurrent = [current](auto report) {
        return [current, report = std::move(report)](const auto&... args) {
            if (current()) report(args...);
        };
    };
    SessionEvents e = m_host.sessionReports();
    e.log = [this, alive](const std::string& line) {
        if (!alive.expired()) m_services.log(line);
    };
    e.connected = [this, current](const SessionCreated&) {
        if (current()) sessionConnected();
    };
    e.disconnected = [this, current](const DisconnectReason& reason) {
        if (current()) sessionDisconnected(reason);
    };
    e.error = onlyCurrent(std::move(e.error));
    e.liveState = onlyCurrent(std::move(e.liveState));
    e.captureError = onlyCurrent(std::move(e.captureError));
    return e;
}

void ConnectionController::sessionConnected() {
    m_host.showStatus(ConnectionStatus::connected());
    m_host.sessionReady(*m_session);
}

void ConnectionController::sessionDisconnected(const DisconnectReason& reason) {
    m_host.showStatus(ConnectionStatus::unreachable(reason.text));
    m_host.sessionLost(reason);
}

}  // namespace taluvar
