#include "app/state/PermissionsModel.h"

#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

// The workspace's id of the sound settings page, where a microphone is chosen and unmuted.
constexpr const char* soundSettingsPane = "com.apple.Sound-Settings.extension";

bool granted(PermissionProbe& probe, PrivacyPane pane) {
    switch (pane) {
        case PrivacyPane::screenCapture:
            return probe.screenRecording();
        case PrivacyPane::accessibility:
            return probe.accessibility();
        case PrivacyPane::microphone:
            return probe.microphone();
        case PrivacyPane::listenEvent:
            return probe.inputMonitoring();
        case PrivacyPane::speechRecognition:
            return false;
    }
    return false;
}

}  // namespace

PermissionsModel::PermissionsModel(std::shared_ptr<PermissionProbe> probe, MainTimers timers, QObject* parent)
    : QObject(parent), m_probe(std::move(probe)), m_timers(std::move(timers)) {
    m_screen = m_probe->screenRecording();
    m_accessibility = m_probe->accessibility();
    m_microphone = m_probe->microphone();
    m_inputMonitoring = m_probe->inputMonitoring();
}

PermissionsModel::~PermissionsModel() {
    m_timer.cancel();
}

void PermissionsModel::refresh() {
    m_screen = m_probe->screenRecording();
    Q_EMIT screenChanged();
    m_accessibility = m_probe->accessibility();
    Q_EMIT accessibilityChanged();
    m_microphone = m_probe->microphone();
    Q_EMIT microphoneChanged();
    m_inputMonitoring = m_probe->inputMonitoring();
    Q_EMIT inputMonitoringChanged();
}

void PermissionsModel::poll() {
    m_timer.cancel();
    m_polling = true;
    refresh();
    tick();
}

void PermissionsModel::tick() {
    std::weak_ptr<bool> alive = m_alive;
    m_timer = m_timers.after(pollInterval, [this, alive] {
        if (alive.expired() || !m_polling) return;
        refresh();
        tick();
    });
}

void PermissionsModel::stopPolling() {
    m_timer.cancel();
    m_timer = {};
    m_polling = false;
}

void PermissionsModel::request(PrivacyPane pane, const PrivacySettings& settings,
                               const std::function<void()>& refresh) {
    if (pane == PrivacyPane::speechRecognition || !settings.probe) {
        open(pane, settings);
        return;
    }
    if (granted(*settings.probe, pane)) {
        if (pane == PrivacyPane::microphone && refresh) refresh();
        return;
    }
    open(pane, settings);
}

void PermissionsModel::open(PrivacyPane pane, const PrivacySettings& settings) {
    if (pane == PrivacyPane::microphone && settings.openPane && settings.openPane(soundSettingsPane).ok())
        return;
    if (settings.explain) settings.explain(guidance(pane));
}

std::string PermissionsModel::guidance(PrivacyPane pane) {
    switch (pane) {
        case PrivacyPane::screenCapture:
            return L(
                "Noravel cannot read the screen. Check that you are in an X11 session (not Wayland) and that "
                "Noravel runs on that display.");
        case PrivacyPane::accessibility:
            return L(
                "Noravel cannot click, type or read other apps. Check that the X server has the XTEST "
                "extension and that the accessibility bus (at-spi2-core) is running, with assistive "
                "technologies turned on in your accessibility settings.");
        case PrivacyPane::microphone:
            return L(
                "Microphone access is off. Check that a microphone is connected and not muted in your sound "
                "settings.");
        case PrivacyPane::listenEvent:
            return L(
                "Noravel cannot watch your own keyboard and mouse, so it cannot step aside when you take "
                "over. Check that the X server has the XInput 2 extension.");
        case PrivacyPane::speechRecognition:
            return L(
                "On-device speech recognition needs the English speech model. Install the package "
                "pocketsphinx-en-us.");
    }
    return {};
}

}  // namespace taluvar
