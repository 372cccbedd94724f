#include "app/shell/AppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "app/kit/KitTheme.h"
#include "app/shell/PopoverFrame.h"
#include "app/shell/StartupMark.h"
#include "app/shell/StatusIcon.h"
#include "app/shell/StatusLabel.h"
#include "app/state/AppState.h"
#include "client/platform/InputMonitor.h"
#include "client/platform/OwnWindows.h"
#include "core/system/Log.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

constexpr double panelEdge = 0.75;
// How far the pointer may move between a click's press and the tray's
// activation for the two to be the same click.
constexpr int sameClickDistance = 8;
// The longest the work that waits for the first window to be on screen waits.
constexpr std::chrono::milliseconds firstShowLimit(1000);

Rect toRect(const QRect& r) {
    return Rect(r.x(), r.y(), r.width(), r.height());
}

QScreen* screenAt(const std::optional<QRect>& icon) {
    if (icon) {
        if (QScreen* s = QGuiApplication::screenAt(icon->center())) return s;
    }
    if (QScreen* s = QGuiApplication::primaryScreen()) return s;
    const auto all = QGuiApplication::screens();
    return all.isEmpty() ? nullptr : all.first();
}

}  // namespace

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    if (!m_services.trayAvailable)
        m_services.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!m_services.quit) m_services.quit = [] { QCoreApplication::quit(); };
}

AppDelegate::~AppDelegate() {
    *m_alive = false;
    removeOutsideClickMonitor();
    AppState& state = m_services.state;
    state.onTaskSubmitted = nullptr;
    state.onOpenSettings = nullptr;
}

void AppDelegate::launch() {
    AppState& state = m_services.state;
    std::weak_ptr<bool> alive = m_alive;

    installMainMenu();
    m_services.trackExternalApps();
    markStartup("external apps tracked");
    createStatusItem();
    markStartup("tray looked for");

    m_panel.onEscape = [this, alive] {
        if (!alive.expired()) closePanel();
    };
    m_panel.onResignKey = [this, alive] {
        if (alive.expired() || !m_panel.isVisible()) return;
        // A click on the icon closes the panel through the icon itself.
        if (auto icon = iconGeometry(); icon && icon->contains(QCursor::pos())) return;
        closePanelFromOutside();
    };
    installShortcuts(&m_panel);
    // The capturer leaves out every window registered here unless the model
    // may see Noravel, which it reads at each frame; nothing else to apply.
    register_(&m_panel);

    state.onTaskSubmitted = [this, alive] {
        if (!alive.expired()) taskSubmitted();
    };
    state.onOpenSettings = [this, alive](SettingsPane pane) {
        if (alive.expired()) return;
        m_services.state.setSettingsPane(pane);
        show("settings");
    };

    if (m_services.buddy) {
        m_services.buddy->setVisible(state.settings().showBuddy());
        m_services.buddy->setFollowPointer(state.settings().followCursor());
        m_services.buddy->setOnStop([this, alive] {
            if (!alive.expired()) m_services.state.stop();
        });
    }

    QObject::connect(&state, &AppState::changed, this, [this](AppState::Field field) {
        if (field == AppState::Field::label) updateStatus();
    });
    updateStatus();

    m_services.watchTalkKeys();
    markStartup("talk keys watched");

    if (!m_statusItem) openPopoverWindow();
    markStartup("popover opened");
    const bool connect = state.settings().onboarded();

    // A session takes a while to open, and the overlay to draw: both wait
    // until what launch shows is on screen.
    if (connect) {
        if (state.takeReopenToSettings()) show("settings");
    } else {
        show("onboarding");
    }
    m_afterFirstShow = [this, connect] {
        m_services.afterFirstShow();
        m_services.showOverlay();
        markStartup("overlay shown");
        // Unless a request typed at once has already opened one.
        if (connect && m_services.state.status().is(ConnectionStatus::Kind::off))
            m_services.state.connection().connect();
    };
    QWidget* first = m_popoverWindow.get();
    if (QWidget* onboarding = window("onboarding")) first = onboarding;
    if (first && first->isVisible() && first->windowHandle()) {
        m_firstShown = first->windowHandle();
        m_firstShown->installEventFilter(this);
        // A window the desktop keeps hidden would hold it back for good.
        QTimer::singleShot(firstShowLimit, this, [this] { runAfterFirstShow(); });
    } else {
        QTimer::singleShot(0, this, [this] { runAfterFirstShow(); });
    }
}

void AppDelegate::runAfterFirstShow() {
    if (m_firstShown) m_firstShown->removeEventFilter(this);
    m_firstShown = nullptr;
    if (auto work = std::exchange(m_afterFirstShow, nullptr)) work();
}

void AppDelegate::terminate() {
    if (m_terminated) return;
    m_terminated = true;
    removeOutsideClickMonitor();
    // What this run added is saved with the history rows not yet read.
    m_services.state.book().finishLoadingHistory();
    m_services.state.connection().shutdown();
}

// ---- menu and tray

void AppDelegate::installMainMenu() {
    m_menu = std::make_unique<QMenu>();
    std::weak_ptr<bool> alive = m_alive;
    m_menu->addAction(kit::text("Settings"), this, [this] { show("settings"); });
    m_menu->addAction(kit::text("History"), this, [this] { show("history"); });
    m_menu->addSeparator();
    m_menu->addAction(kit::text("Quit"), this, [this] { m_services.quit(); });
}

void AppDelegate::installShortcuts(QWidget* window) {
    auto add = [window](const QKeySequence& keys, std::function<void()> action) {
        auto* a = new QAction(window);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(a, &QAction::triggered, window, std::move(action));
        window->addAction(a);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { show("settings"); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { m_services.quit(); });
    if (window == &m_panel) {
        add(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { closePanel(); });
        return;
    }
    add(QKeySequence(Qt::CTRL | Qt::Key_W), [window] { window->close(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_M), [window] { window->showMinimized(); });
}

void AppDelegate::createStatusItem() {
    if (!m_services.trayAvailable()) return;
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusItem->setIcon(StatusIcon::icon(false, StatusIcon::trayColor));
    m_statusItem->setToolTip(QStringLiteral("Noravel"));
    m_statusItem->setContextMenu(m_menu.get());
    QObject::connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) togglePopover();
                     });
    m_statusItem->show();
}

void AppDelegate::updateStatus() {
    BuddyState label = m_services.state.label();
    m_statusRunning = label != BuddyState::idle;
    m_statusLabel = statusLabel(label);
    if (!m_statusItem) return;
    m_statusItem->setIcon(StatusIcon::icon(m_statusRunning, StatusIcon::trayColor));
    // A tray icon's tooltip is the name assistive tools read for it.
    m_statusItem->setToolTip(kit::qstring(m_statusLabel));
}

std::optional<QRect> AppDelegate::iconGeometry() const {
    if (!m_statusItem) return std::nullopt;
    QRect r = m_statusItem->geometry();
    if (r.isEmpty()) return std::nullopt;
    return r;
}

// ---- the panel

QWidget* AppDelegate::buildPopover() {
    std::weak_ptr<bool> alive = m_alive;
    return m_services.popover(
        [this, alive] {
            if (!alive.expired()) show("settings");
        },
        [this, alive] {
            if (!alive.expired()) show("history");
        });
}

PopoverFrame* AppDelegate::panelContent() const {
    return qobject_cast<PopoverFrame*>(m_panel.content());
}

void AppDelegate::togglePopover() {
    if (!m_statusItem) return;
    std::optional<QPoint> closedAt = std::exchange(m_closedByClickAt, std::nullopt);
    if (m_panel.isVisible()) {
        closePanel();
        return;
    }
    std::optional<QRect> icon = iconGeometry();
    if (!icon) {
        // A tray that keeps the icon's place to itself: the click that
        // activated it is where the pointer is.
        const QPoint pointer = QCursor::pos();
        if (closedAt && (pointer - *closedAt).manhattanLength() <= sameClickDistance) return;
        icon = QRect(pointer, QSize(0, 0));
    }
    QScreen* screen = screenAt(icon);
    Rect visible = screen ? toRect(screen->availableGeometry()) : Rect(0, 0, 1440, 900);
    m_placement.open(visible, toRect(*icon));

    auto* frame = new PopoverFrame(buildPopover(), m_services.kit, panelEdge);
    std::weak_ptr<bool> alive = m_alive;
    frame->onHeightChange = [this, alive](double height) {
        if (!alive.expired() && m_panel.isVisible()) layoutPanel(height, false);
    };
    m_panel.setContent(frame);
    frame->popover()->adjustSize();
    layoutPanel(m_placement.openingHeight(frame->measuredHeight()), true);

    m_panel.show();
    m_panel.raise();
    m_panel.activateWindow();

    removeOutsideClickMonitor();
    if (m_services.clicks) {
        PlatformStatus started = m_services.clicks->start([this, alive](const MonitoredEvent& event) {
            if (alive.expired() || event.kind != MonitoredEvent::Kind::mouseDown) return;
            if (event.button != PointerButton::left && event.button != PointerButton::right) return;
            outsideClick();
        });
        m_monitoring = started.ok();
    }
}

void AppDelegate::outsideClick() {
    if (!m_panel.isVisible()) return;
    QPoint at = QCursor::pos();
    if (m_panel.frameGeometry().contains(at)) return;
    if (auto icon = iconGeometry(); icon && icon->contains(at)) return;
    closePanelFromOutside();
}

void AppDelegate::layoutPanel(double height, bool repositionX) {
    // The x it was given, never the window's: while the window manager takes
    // the panel in, Qt briefly reports it at the frame's origin.
    Rect frame = m_placement.layout(height, repositionX, m_panelX);
    m_panelX = frame.origin.x;
    QRect current = m_panel.geometry();
    if (!PanelPlacement::differs(toRect(current), frame)) return;
    m_panel.setGeometry(static_cast<int>(frame.origin.x), static_cast<int>(frame.origin.y),
                        static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    m_panel.update();
}

void AppDelegate::removeOutsideClickMonitor() {
    if (!m_monitoring) return;
    m_monitoring = false;
    if (m_services.clicks) m_services.clicks->stop();
}

void AppDelegate::closePanel() {
    removeOutsideClickMonitor();
    m_panel.hide();
}

void AppDelegate::closePanelFromOutside() {
    // Without the icon's place the click may have been on the icon, whose
    // activation follows: it must not open the panel again.
    if (!iconGeometry()) m_closedByClickAt = QCursor::pos();
    closePanel();
}

// ---- the no-tray window

void AppDelegate::openPopoverWindow() {
    m_popoverWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_popoverWindow->setWindowTitle(QStringLiteral("Noravel"));
    auto* layout = new QVBoxLayout(m_popoverWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new PopoverFrame(buildPopover(), m_services.kit, 0);
    layout->addWidget(frame);
    QWidget* window = m_popoverWindow.get();
    auto fit = [window](double height) {
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        int limit = screen ? screen->availableGeometry().height() - 80 : 820;
        window->setFixedSize(PopoverFrame::width,
                             std::clamp(static_cast<int>(height), 180, std::max(limit, 180)));
    };
    frame->onHeightChange = fit;
    frame->popover()->adjustSize();
    fit(frame->measuredHeight());
    m_popoverWindow->installEventFilter(this);
    installShortcuts(window);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        window->move(area.right() - window->width() - 24, area.top() + 24);
    }
    window->show();
    register_(window);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_firstShown && event->type() == QEvent::Expose && m_firstShown->isExposed()) {
        // On the turn after, once the window has painted what this exposed.
        m_firstShown = nullptr;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { runAfterFirstShow(); });
    }
    if (watched == m_popoverWindow.get() && event->type() == QEvent::Close) {
        // Without a tray this window is the application.
        m_services.quit();
    }
    return QObject::eventFilter(watched, event);
}

// ---- hooks and windows

void AppDelegate::taskSubmitted() {
    closePanel();
    if (m_popoverWindow && m_popoverWindow->isVisible()) return;
    for (const auto& [id, window] : m_windows) {
        if (window->isVisible()) return;
    }
    m_services.leaveFront();
}

QWidget* AppDelegate::window(const std::string& id) const {
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second.get();
}

void AppDelegate::show(const std::string& id) {
    closePanel();
    QWidget* w = window(id);
    if (!w) {
        std::weak_ptr<bool> alive = m_alive;
        auto onboardingDone = [this, alive, id] {
            if (alive.expired()) return;
            if (QWidget* done = window(id)) done->close();
            m_services.state.connection().connect();
        };
        std::unique_ptr<QWidget> made =
            AppWindows::make(id, m_services.views, m_services.kit, onboardingDone);
        if (!made) {
            Log::write(LogCategory::app, "the " + id + " window is not part of this build");
            return;
        }
        w = made.get();
        installShortcuts(w);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
        }
        m_windows[id] = std::move(made);
    }
    w->show();
    w->raise();
    w->activateWindow();
    register_(w);
}

void AppDelegate::register_(QWidget* window) {
    if (m_services.ownWindows) m_services.ownWindows->set(static_cast<int64_t>(window->winId()), false);
}

}  // namespace taluvar
