#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "app/state/MainTimers.h"
#include "app/state/PrivacyPane.h"
#include "client/platform/PermissionProbe.h"
#include "client/platform/PlatformResult.h"

namespace taluvar {

// How the desktop is asked for a grant: the probes, its settings application,
// and, where that has no page for it, a dialog saying what to check.
struct PrivacySettings {
    std::shared_ptr<PermissionProbe> probe;
    // Opens the desktop's settings at a page (a workspace settings-pane id).
    std::function<PlatformStatus(const std::string& paneId)> openPane;
    // Shows the user what to check on this desktop.
    std::function<void(const std::string& text)> explain;
};

// The four grants the agent needs, kept current while a window lists them.
// Main thread only.
class PermissionsModel : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds pollInterval{1000};

    // Reads the four grants once; no polling yet.
    PermissionsModel(std::shared_ptr<PermissionProbe> probe, MainTimers timers, QObject* parent = nullptr);
    ~PermissionsModel() override;

    [[nodiscard]] bool screen() const { return m_screen; }
    [[nodiscard]] bool accessibility() const { return m_accessibility; }
    [[nodiscard]] bool microphone() const { return m_microphone; }
    [[nodiscard]] bool inputMonitoring() const { return m_inputMonitoring; }
    [[nodiscard]] bool polling() const { return m_polling; }

    // Reads the four grants again; each assignment is signalled, changed or not.
    void refresh();
    // Refreshes now and then every second; a second call restarts the timer.
    void poll();
    // What the owner calls when its window goes.
    void stopPolling();

    // This desktop has no prompts: a request checks again, refreshes the
    // microphone when it is there, and otherwise opens the place to fix it.
    static void request(PrivacyPane pane, const PrivacySettings& settings,
                        const std::function<void()>& refresh);
    // The desktop's settings page for the grant, or the explanation of what to check.
    static void open(PrivacyPane pane, const PrivacySettings& settings);
    // What to check on this desktop for a grant, in the interface language.
    [[nodiscard]] static std::string guidance(PrivacyPane pane);

  Q_SIGNALS:
    void screenChanged();
    void accessibilityChanged();
    void microphoneChanged();
    void inputMonitoringChanged();

  private:
    void tick();

    std::shared_ptr<PermissionProbe> m_probe;
    MainTimers m_timers;
    TimerHandle m_timer;
    bool m_polling = false;
    bool m_screen = false;
    bool m_accessibility = false;
    bool m_microphone = false;
    bool m_inputMonitoring = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
