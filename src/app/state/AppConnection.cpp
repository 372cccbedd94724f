// Connecting to the brain, and the session's reports turned into state.
#include <QUrl>
#include <cmath>

#include "app/state/AppState.h"
#include "app/state/SettingsTable.h"
#include "core/brain/BrainLaunch.h"
#include "core/brain/LiveProviders.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr auto brainRestartDelay = std::chrono::milliseconds(700);

bool containsIgnoringCase(const std::string& text, const std::string& needle) {
    return unicode::lowercased(text).find(unicode::lowercased(needle)) != std::string::npos;
}

// The address when it is one a session can open.
bool isSessionAddress(const std::string& text) {
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("ws") || scheme == QLatin1String("wss")) &&
           !url.host().isEmpty();
}

// The frame rate as a whole number, halves away from zero; 1 when absent, not
// a number, or beyond a 64-bit integer.
std::string wholeFps(std::optional<double> fps) {
    double value = fps && std::isfinite(*fps) ? std::round(*fps) : 1.0;
    if (std::fabs(value) >= 9.2e18) value = 1.0;
    return std::to_string(static_cast<int64_t>(value));
}

std::string liveDetailText(const LiveState& state) {
    const std::string provider = state.provider.value_or("");
    if (provider.rfind("handsfree", 0) == 0) return L("Hands-free · listening");
    std::string name;
    size_t start = 0;
    while (start <= provider.size()) {
        size_t colon = provider.find(':', start);
        std::string part =
            provider.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!part.empty()) name = part;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return name + " · " + wholeFps(state.fps) + " fps";
}

}  // namespace

void AppState::connect() {
    retireSession();
    setStatus(ConnectionStatus::connecting());
    if (m_settings.autoStartBrain() && m_services.brain &&
        BrainLaunch::localEndpoint(m_settings.brainURL())) {
        setBrainNote(m_services.brain->running() ? std::nullopt : std::optional(L("Starting the brain")));
        std::weak_ptr<bool> alive = m_alive;
        m_services.brain->ensure(
            m_settings.brainURL(), BrainLaunch::spec(m_settings.provider(), m_settings.model()),
            keychainKeys(), [this, alive](BrainControl::Outcome outcome) {
                if (alive.expired()) return;
                switch (outcome.kind) {
                    case BrainControl::Outcome::Kind::failed:
                        setBrainNote(outcome.text);
                        setStatus(ConnectionStatus::unreachable(outcome.text));
                        failPending(outcome.text);
                        return;
                    case BrainControl::Outcome::Kind::alreadyRunning:
                        setBrainNote(m_services.brain->running()
                                         ? std::nullopt
                                         : std::optional(L("Using the brain already running at %@",
                                                           m_settings.brainURL())));
                        openSession();
                        return;
                    case BrainControl::Outcome::Kind::started:
                        setBrainNote(std::nullopt);
                        openSession();
                        return;
                }
            });
        return;
    }
    openSession();
}

void AppState::openSession() {
    retireSession();
    AppSession::Config config;
    if (isSessionAddress(m_settings.brainURL())) config.brainURL = m_settings.brainURL();
    config.mode = effectiveMode();
    config.driveConsent = m_settings.driveConsent();
    config.includeOwnWindows = m_settings.letModelSeeTaluvar();
    config.confirmCountdown = static_cast<double>(m_settings.countdown());
    config.speakLive = true;
    if (m_services.buddy) m_services.buddy->setVisibleToCapture(m_settings.letModelSeeTaluvar());
    if (!m_services.makeSession) {
        log("no client session can be made");
        return;
    }
    std::unique_ptr<AppSession> session = m_services.makeSession(config);
    if (!session) {
        log("the client session could not be made");
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    session->setIsMicActive([this, alive] { return !alive.expired() && (m_listening || m_live); });
    const uint64_t serial = ++m_sessionSerial;
    session->setEvents(sessionEvents(serial));
    // Stored first: whoever follows the status, like the voice's frame sink, finds the new session.
    m_session = std::move(session);
    setStatus(ConnectionStatus::connecting());
    m_session->start();
    if (m_services.buddy) {
        m_services.buddy->setOnStop([this, alive] {
            if (!alive.expired()) stop();
        });
    }
}

void AppState::retireSession() {
    if (!m_session) return;
    m_session->close();
    // The session may be the one whose report got us here: it goes once that report has returned.
    m_retired.push_back(std::move(m_session));
    std::weak_ptr<bool> alive = m_alive;
    m_timers.post([this, alive] {
        if (!alive.expired()) m_retired.clear();
    });
    stopActiveTasks(m_services.now());
}

void AppState::stopActiveTasks(double endedAt) {
    bool changed = false;
    for (TaskRecord& task : m_tasks) {
        if (!task.isActive()) continue;
        task.state = "stopped";
        if (!task.ended) task.ended = endedAt;
        changed = true;
    }
    if (!changed) return;
    emitChanged(Field::tasks);
    saveHistory();
}

void AppState::shutdown() {
    m_brainRestart.cancel();
    retireSession();
    if (m_services.brain) m_services.brain->stop();
}

AppSession::Events AppState::sessionEvents(uint64_t serial) {
    std::weak_ptr<bool> alive = m_alive;
    // Reports of a replaced session are dropped by these.
    auto current = [this, alive, serial] { return !alive.expired() && isCurrentSession(serial); };
    auto present = [alive] { return !alive.expired(); };
    AppSession::Events e;
    e.log = [this, present](const std::string& line) {
        if (present()) log(line);
    };
    e.connected = [this, current](const SessionCreated&) {
        if (current()) sessionConnected();
    };
    e.disconnected = [this, current](const DisconnectReason& reason) {
        if (current()) sessionDisconnected(reason);
    };
    e.label = [this, present](const LabelUpdated& update) {
        if (present()) setLabel(buddyStateFromLabel(update.label));
    };
    e.task = [this, present](const TaskUpdated& update) {
        if (present()) taskUpdated(update);
    };
    e.clock = [this, present](const ClockReport& report) {
        if (present()) clock(report);
    };
    e.say = [this, present](const std::string& text) {
        if (present()) m_demoSaid = text;
    };
    e.error = [this, current](const ErrorEvent& error) {
        if (!current()) return;
        showBrainError(error);
        // The brain gave up on the dry run: it will not report the task's end.
        if (m_demo.is(DemoState::Kind::running)) {
            setDemo(DemoState::failed(error.message));
            m_forcedMode.reset();
            connect();
        }
    };
    e.commandDone = [this, present](const WireCommand& command, const ExecOutcome& outcome) {
        if (present()) commandDone(command, outcome);
    };
    e.liveState = [this, current](const LiveState& state) {
        if (current()) liveStateChanged(state);
    };
    e.captureError = [this, current](const std::string& message) {
        if (current()) captureFailed(message);
    };
    e.userStopped = [this, present] {
        if (present()) endLive(false, false);
    };
    return e;
}

void AppState::sessionConnected() {
    setStatus(ConnectionStatus::connected());
    std::vector<std::string> queued = std::move(m_pendingText);
    m_pendingText.clear();
    for (const std::string& text : queued) m_session->sendText(text);
    if (m_live && !m_localLiveActive) {
        m_session->startLive(
            LiveProviders::resolve(m_settings.liveProvider(), m_settings.provider(),
                                   [this](const std::string& account) { return hasKey(account); }));
    }
}

void AppState::sessionDisconnected(const DisconnectReason& reason) {
    setStatus(ConnectionStatus::unreachable(reason.text));
    if (reason.kind == DisconnectReason::Kind::inputMonitoringMissing) {
        setBrainNote(std::nullopt);
        setLastError(
            L("Drive mode needs Input Monitoring: Noravel must be able to watch your keyboard and mouse. "
              "Check that the X server has the XInput 2 extension."),
            ErrorAction::grantInputMonitoring);
    } else {
        setBrainNote(L("Lost the connection to the brain. Press Retry."));
    }
    failPending(reason.text);
    // The brain that ran them is gone: nothing will end them now.
    stopActiveTasks(m_services.now());
    if (m_live) endLive(false, true);
}

void AppState::liveStateChanged(const LiveState& state) {
    if (state.error) {
        const std::string friendly = friendlyLiveError(*state.error);
        setLiveError(friendly);
        if (m_services.buddy) {
            m_services.buddy->showError(friendly);
            m_services.buddy->say(friendly);
        }
    } else if (state.on) {
        setLiveError(std::nullopt);
    }
    if (state.on) {
        setLiveDetail(liveDetailText(state));
        return;
    }
    if (m_live && !m_localLiveActive) endLive(false, state.error.has_value());
}

void AppState::captureFailed(const std::string& message) {
    if (!screenPermitted() || containsIgnoringCase(message, "declined") ||
        containsIgnoringCase(message, "permission")) {
        setLastError(L("Screen capture is blocked. Check that Noravel can read this X11 display, then reopen "
                       "Noravel."),
                     ErrorAction::grantScreen);
    }
}

void AppState::failPending(const std::string& reason) {
    m_pendingText.clear();
    if (m_demo.is(DemoState::Kind::running)) {
        setDemo(DemoState::failed(reason));
        m_forcedMode.reset();
    }
}

void AppState::settingChanged(const SettingChange& change) {
    const SettingRow* row = SettingsTable::find(change.field);
    if (!row) return;
    const SettingEffect effect = row->effect;
    const bool restarts =
        effect == SettingEffect::restartBrainNow || effect == SettingEffect::restartBrainAfterPause;
    switch (change.kind) {
        case SettingChange::Kind::write:
            if (row->applied == SettingApplied::onCommit) return;
            break;
        case SettingChange::Kind::edit:
            break;
        case SettingChange::Kind::commit:
            if (restarts) {
                brainSettingsChanged();
                return;
            }
            break;
    }
    // Reconnecting or restarting for a value it already had would only drop the session.
    const bool onlyWhenItDiffers =
        effect == SettingEffect::reconnect || effect == SettingEffect::restartBrainNow;
    if (onlyWhenItDiffers && !change.differs) return;
    applySettingEffect(change.field);
}

void AppState::applySettingEffect(Field field) {
    switch (SettingsTable::effect(field)) {
        case SettingEffect::none:
        case SettingEffect::talkKey:      // the shell watches the talk key's fields
        case SettingEffect::nextSession:  // openSession() reads them
            return;
        case SettingEffect::buddy:
            if (!m_services.buddy) return;
            if (field == Field::showBuddy) m_services.buddy->setVisible(m_settings.showBuddy());
            if (field == Field::followCursor) m_services.buddy->setFollowPointer(m_settings.followCursor());
            return;
        case SettingEffect::reconnect:
            if (!m_session) return;
            retireSession();
            setStatus(ConnectionStatus::off());
            connect();
            return;
        case SettingEffect::restartBrainNow:
            brainSettingsChanged();
            return;
        case SettingEffect::restartBrainAfterPause:
            scheduleBrainRestart();
            return;
    }
}

void AppState::brainSettingsChanged() {
    m_brainRestart.cancel();
    m_brainRestart = {};
    setLastError(std::nullopt, std::nullopt);
    setLiveError(std::nullopt);
    if (m_services.brain && m_services.brain->running()) {
        std::weak_ptr<bool> alive = m_alive;
        std::shared_ptr<BrainControl> brain = m_services.brain;
        runInBackground([this, alive, brain] {
            brain->stop();
            m_timers.post([this, alive] {
                if (!alive.expired()) connect();
            });
        });
        return;
    }
    if (m_session) connect();
}

void AppState::scheduleBrainRestart() {
    m_brainRestart.cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_brainRestart = m_timers.after(brainRestartDelay, [this, alive] {
        if (!alive.expired()) brainSettingsChanged();
    });
}

std::map<std::string, std::string> AppState::keychainKeys() const {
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
    keys["TALUVAR_RISK_CHECK"] = m_settings.confirmRisky() ? "mutating" : "off";
    keys["TALUVAR_APP_RESPONSE_TIMEOUT_S"] = m_settings.speed() < 0.25   ? "1.2"
                                             : m_settings.speed() > 0.75 ? "0.25"
                                                                         : "0.5";
    return keys;
}

}  // namespace taluvar
