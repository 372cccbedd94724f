#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/kit/KitContext.h"
#include "app/shell/AppWindows.h"
#include "app/shell/MenuBarPanel.h"
#include "app/shell/PanelPlacement.h"

class QMenu;
class QSystemTrayIcon;
class QWindow;

namespace taluvar {

class AppState;
class BuddyControl;
class InputMonitor;
class OwnWindows;
class PopoverFrame;

// The application's shell for the whole run: the tray icon and its menu, the
// popover panel under the icon, the windows, and the hooks the application
// state calls back into. Without a system tray the popover is an ordinary
// window, shown at launch, and closing it quits. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

  public:
    // The popover's view with its two links.
    using PopoverBuilder =
        std::function<QWidget*(std::function<void()> openSettings, std::function<void()> openHistory)>;

    struct Services {
        AppState& state;
        KitContext kit;
        PopoverBuilder popover;
        WindowViews views;
        std::shared_ptr<BuddyControl> buddy;
        std::function<void()> showOverlay = [] {};
        // What else waits until the first window is on screen, such as the windows' icon.
        std::function<void()> afterFirstShow = [] {};
        std::function<void()> trackExternalApps = [] {};
        // Builds the talk-key monitor and keeps it current with the settings.
        std::function<void()> watchTalkKeys = [] {};
        // Sees clicks anywhere while the panel is open; none: only losing
        // the keyboard closes the panel.
        std::shared_ptr<InputMonitor> clicks;
        std::shared_ptr<OwnWindows> ownWindows;
        // Whether a system tray can take the icon.
        std::function<bool()> trayAvailable;
        // Hands the front back to the application the user was in.
        std::function<void()> leaveFront = [] {};
        std::function<void()> quit;
    };

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Everything the shell sets up once the event loop runs, in order; the
    // overlay and the connection once the first window has been painted.
    void launch();
    // Before the application ends: the monitor goes, the history still being
    // read is read whole, the session closes and the brain this application
    // started stops.
    void terminate();

    void togglePopover();
    void layoutPanel(double height, bool repositionX);
    void removeOutsideClickMonitor();
    // Shows a window by id, made on first use and kept for the run.
    void show(const std::string& id);

    [[nodiscard]] MenuBarPanel& panel() { return m_panel; }
    [[nodiscard]] QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    [[nodiscard]] QMenu* mainMenu() const { return m_menu.get(); }
    [[nodiscard]] PopoverFrame* panelContent() const;
    // The popover window when there is no tray.
    [[nodiscard]] QWidget* popoverWindow() const { return m_popoverWindow.get(); }
    [[nodiscard]] QWidget* window(const std::string& id) const;
    [[nodiscard]] const std::map<std::string, std::unique_ptr<QWidget>>& windows() const { return m_windows; }
    [[nodiscard]] const PanelPlacement& placement() const { return m_placement; }
    [[nodiscard]] bool monitoringClicks() const { return m_monitoring; }
    [[nodiscard]] const std::string& statusLabelText() const { return m_statusLabel; }
    [[nodiscard]] bool statusIconRunning() const { return m_statusRunning; }
    // Where the tray icon is, when the tray has placed it.
    [[nodiscard]] std::optional<QRect> iconGeometry() const;

    // Shortcuts every window answers: settings, quit, close and minimise.
    void installShortcuts(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void installMainMenu();
    void createStatusItem();
    void updateStatus();
    void openPopoverWindow();
    void closePanel();
    // A click elsewhere or the loss of the keyboard.
    void closePanelFromOutside();
    void taskSubmitted();
    void outsideClick();
    void register_(QWidget* window);
    [[nodiscard]] QWidget* buildPopover();
    void runAfterFirstShow();

    Services m_services;
    MenuBarPanel m_panel;
    PanelPlacement m_placement;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QWidget> m_popoverWindow;
    std::map<std::string, std::unique_ptr<QWidget>> m_windows;
    // What launch leaves until the window it shows first has been painted.
    std::function<void()> m_afterFirstShow;
    QPointer<QWindow> m_firstShown;
    double m_panelX = 0;
    // Where the pointer was when a click outside closed the panel, while the
    // tray gives no place for the icon.
    std::optional<QPoint> m_closedByClickAt;
    bool m_monitoring = false;
    bool m_terminated = false;
    std::string m_statusLabel = "Noravel";
    bool m_statusRunning = false;
    // Callbacks handed out hold this weakly and do nothing once the shell is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
