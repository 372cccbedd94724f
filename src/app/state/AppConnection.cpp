// The session's reports turned into what the windows show.
#include <cmath>

#include "app/state/AppState.h"
#include "core/brain/LiveProviders.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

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

SessionEvents AppState::sessionReports() {
    std::weak_ptr<bool> alive = m_alive;
    auto present = [alive] { return !alive.expired(); };
    SessionEvents e;
    e.label = [this, present](const LabelUpdated& update) {
        if (present()) setLabel(buddyStateFromLabel(update.label));
    };
    e.task = [this, present](const TaskUpdated& update) {
        if (present()) taskUpdated(update);
    };
    e.clock = [this, present](const ClockReport& report) {
        if (present()) m_book.clock(report);
    };
    e.say = [this, present](const std::string& text) {
        if (present()) m_demoSaid = text;
    };
    e.error = [this, present](const ErrorEvent& error) {
        if (!present()) return;
        showBrainError(error);
        // The brain gave up on the dry run: it will not report the task's end.
        if (m_demo.is(DemoState::Kind::running)) {
            setDemo(DemoState::failed(error.message));
            m_forcedMode.reset();
            m_connection->connect();
        }
    };
    e.commandDone = [this, present](const WireCommand& command, const ExecOutcome& outcome) {
        if (present()) m_book.commandDone(command, outcome);
    };
    e.liveState = [this, present](const LiveState& state) {
        if (present()) liveStateChanged(state);
    };
    e.captureError = [this, present](const CaptureError& error) {
        if (present()) captureFailed(error);
    };
    e.userStopped = [this, present] {
        if (present()) endLive(false, false);
    };
    return e;
}

void AppState::sessionReady(AppSession& session) {
    std::vector<std::string> queued = std::move(m_pendingText);
    m_pendingText.clear();
    for (const std::string& text : queued) session.sendText(text);
    if (m_live && !m_localLiveActive) {
        session.startLive(
            LiveProviders::resolve(m_settings.liveProvider(), m_settings.provider(),
                                   [this](const std::string& account) { return hasKey(account); }));
    }
}

void AppState::sessionLost(const DisconnectReason& reason) {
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
    m_book.stopActiveTasks(m_services.now());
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

void AppState::captureFailed(const CaptureError& error) {
    if (!screenPermitted() || error.kind == CaptureError::Kind::denied) {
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

void AppState::brainRestarting() {
    setLastError(std::nullopt, std::nullopt);
    setLiveError(std::nullopt);
}

}  // namespace taluvar
