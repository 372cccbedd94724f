#include "client/input/UserInputTap.h"

namespace taluvar {

UserInputTap::UserInputTap(const SessionClock& clock, std::shared_ptr<InputMonitor> monitor)
    : m_clock(clock), m_monitor(std::move(monitor)) {}

UserInputTap::~UserInputTap() {
    stop();
}

bool UserInputTap::start() {
    if (m_started) return true;
    if (m_onKillNow && m_monitor)
        m_countsOnOwnThread = m_monitor->setOnEventNow([this](const MonitoredEvent& e) { onEventNow(e); });
    PlatformStatus status = m_monitor ? m_monitor->start([this](const MonitoredEvent& e) { onEvent(e); })
                                      : PlatformStatus(PlatformError{"no input monitor"});
    if (!status) {
        if (m_countsOnOwnThread) (void)m_monitor->setOnEventNow({});
        m_countsOnOwnThread = false;
        m_error = "cannot create the input tap (grant Accessibility or Input Monitoring)";
        return false;
    }
    m_started = true;
    return true;
}

void UserInputTap::stop() {
    if (!m_started) return;
    // Waits for a release in progress on the monitor's thread.
    if (m_countsOnOwnThread) (void)m_monitor->setOnEventNow({});
    m_monitor->stop();
    m_started = false;
    m_countsOnOwnThread = false;
    std::lock_guard lock(m_nowLock);
    m_escapeVerdicts.clear();
}

void UserInputTap::resetKillSwitch() {
    m_arbiter.killSwitch().reset();
    std::lock_guard lock(m_nowLock);
    m_nowKillSwitch.reset();
}

std::optional<ObservedInput> UserInputTap::observe(const MonitoredEvent& e, double time) {
    using M = MonitoredEvent::Kind;
    using O = ObservedInput::Kind;
    ObservedInput in;
    in.userData = e.userData;
    in.time = time;
    switch (e.kind) {
        case M::keyDown:
        case M::keyUp:
            in.kind = e.kind == M::keyDown ? O::keyDown : O::keyUp;
            in.keyCode = e.keyCode;
            return in;
        case M::flagsChanged:
            in.kind = O::flagsChanged;
            return in;
        case M::mouseDown:
            in.kind = O::mouseDown;
            return in;
        case M::mouseUp:
            // Only the left button's release is asked for.
            if (e.button != PointerButton::left) return std::nullopt;
            in.kind = O::mouseUp;
            return in;
        case M::mouseMove:
            in.kind = O::mouseMove;
            return in;
        case M::mouseDrag:
            if (e.button == PointerButton::middle) return std::nullopt;
            in.kind = O::mouseDrag;
            return in;
        case M::scroll:
            in.kind = O::scroll;
            return in;
        case M::disabledByTimeout:
        case M::disabledByUserInput:
            return std::nullopt;
    }
    return std::nullopt;
}

namespace {

bool isUserEscape(const ObservedInput& input) {
    return !input.isOurs() && input.kind == ObservedInput::Kind::keyDown &&
           input.keyCode == InputArbiter::escapeKeyCode;
}

}  // namespace

void UserInputTap::onEventNow(const MonitoredEvent& e) {
    std::optional<ObservedInput> input = observe(e, m_clock.now());
    if (!input || !isUserEscape(*input)) return;
    bool kill = false;
    {
        std::lock_guard lock(m_nowLock);
        kill = m_nowKillSwitch.onEscape(input->time);
        m_escapeVerdicts.push_back(kill);
    }
    if (kill && m_onKillNow) m_onKillNow();
}

InputArbiter::Decision UserInputTap::handle(const ObservedInput& input) {
    bool busy = m_agentBusy ? m_agentBusy() : false;
    std::optional<bool> verdict;
    if (m_countsOnOwnThread && isUserEscape(input)) {
        std::lock_guard lock(m_nowLock);
        verdict = !m_escapeVerdicts.empty() && m_escapeVerdicts.front();
        if (!m_escapeVerdicts.empty()) m_escapeVerdicts.pop_front();
    }
    // The monitor's thread has counted this Esc already; the arbiter sees it as a first press.
    if (verdict) m_arbiter.killSwitch().reset();
    InputArbiter::Decision decision = m_arbiter.observe(input, busy);
    if (verdict && *verdict) decision = InputArbiter::Decision::killAll;
    if (decision != InputArbiter::Decision::ignore && m_onDecision) m_onDecision(decision, input);
    return decision;
}

void UserInputTap::onEvent(const MonitoredEvent& e) {
    if (e.kind == MonitoredEvent::Kind::disabledByTimeout ||
        e.kind == MonitoredEvent::Kind::disabledByUserInput) {
        m_monitor->reenable();
        return;
    }
    if (auto input = observe(e, m_clock.now())) (void)handle(*input);
}

}  // namespace taluvar
