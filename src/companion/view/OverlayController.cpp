#include "companion/view/OverlayController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cassert>
#include <cmath>

#include "client/platform/DisplaySource.h"
#include "client/platform/OverlaySurfaces.h"
#include "client/platform/OwnWindows.h"
#include "companion/model/Theme.h"
#include "companion/view/DisplayScreens.h"
#include "companion/view/OverlayPanel.h"
#include "companion/view/QtTheme.h"

namespace taluvar {

namespace {

constexpr double compositorCheckSeconds = 1;
// A window shown after the panels (another program's popup) goes on top of
// them; without a window manager to keep them there, they rise again this often.
constexpr double raiseSeconds = 0.25;

// Panels, timer and model live on the thread of the Qt event loop.
void checkThread() {
    assert(QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread() &&
           "the overlay is used on the main thread only");
}

void forget(OwnWindows& own, const OverlayPanel& panel) {
    int64_t number = panel.windowNumber();
    if (number <= 0) return;
    own.set(number, false);
    own.setOverlay(number, false);
}

}  // namespace

OverlayController::OverlayController(BuddyModel& model, Services services)
    : m_model(model), m_services(services), m_context{&services.appearance, &services.options, true} {
    m_model.setOnWake([this] { wake(); });
}

OverlayController::~OverlayController() {
    m_model.setOnWake({});
    if (m_motionWatched) m_services.pointerMotion->stop();
    if (m_timer != nullptr) m_timer->stop();
    for (const auto& panel : m_panels) forget(*m_services.ownWindows, *panel);
    m_panels.clear();
    m_services.ownWindows->setTakingClicks({});
    if (!m_drawn.empty()) m_services.ownWindows->setDrawn({});
}

std::vector<int64_t> OverlayController::windowNumbers() const {
    std::vector<int64_t> numbers;
    for (const auto& panel : m_panels) numbers.push_back(panel->windowNumber());
    return numbers;
}

std::vector<OverlayPanel*> OverlayController::panels() const {
    std::vector<OverlayPanel*> out;
    for (const auto& panel : m_panels) out.push_back(panel.get());
    return out;
}

void OverlayController::show() {
    checkThread();
    m_shown = true;
    checkCompositor(m_services.clock.now());
    rebuild();
    m_sleepsUntil.reset();
    if (m_services.pointerMotion && !m_motionWatched) {
        auto started = m_services.pointerMotion->start([this](const MonitoredEvent& event) {
            if (event.kind == MonitoredEvent::Kind::mouseMove ||
                event.kind == MonitoredEvent::Kind::mouseDrag)
                wake();
        });
        m_motionWatched = started.ok();
    }
    if (m_services.runTimer) {
        if (m_timer == nullptr) {
            m_timer = new QTimer(m_watcher ? m_watcher.get() : nullptr);
            m_timer->setTimerType(Qt::PreciseTimer);
            m_timer->setInterval(stepIntervalMs);
            QObject::connect(m_timer, &QTimer::timeout, [this] { step(); });
        }
        m_timer->start();
    }
    watchScreens();
}

void OverlayController::hide() {
    if (m_timer != nullptr) m_timer->stop();
    if (m_motionWatched) m_services.pointerMotion->stop();
    m_motionWatched = false;
    m_sleepsUntil.reset();
    for (const auto& panel : m_panels) panel->hide();
    m_services.ownWindows->setTakingClicks({});
    m_shown = false;
}

void OverlayController::watchScreens() {
    if (m_watcher) return;
    m_watcher = std::make_unique<QObject>();
    if (m_timer != nullptr) m_timer->setParent(m_watcher.get());
    QObject* watcher = m_watcher.get();
    auto follow = [this, watcher](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, watcher, [this] { scheduleRebuild(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) follow(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, watcher, [this, follow](QScreen* screen) {
        follow(screen);
        scheduleRebuild();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, watcher, [this] { scheduleRebuild(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, watcher, [this] { scheduleRebuild(); });
}

void OverlayController::scheduleRebuild() {
    // Screens change in bursts (added, moved, made primary): one rebuild for all.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QTimer::singleShot(0, m_watcher.get(), [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void OverlayController::rebuild() {
    checkThread();
    for (const auto& panel : m_panels) {
        panel->hide();
        forget(*m_services.ownWindows, *panel);
    }
    m_panels.clear();
    m_hitArea.reset();

    DisplaySource& displays = m_services.displays;
    uint32_t mainID = displays.mainDisplay().valueOr(0);
    for (QScreen* screen : QGuiApplication::screens()) {
        uint32_t id = DisplayScreens::display(displays, *screen).value_or(mainID);
        QRect g = screen->geometry();
        double s = screen->devicePixelRatio();
        Rect bounds = displays.bounds(id).valueOr(Rect(g.x() * s, g.y() * s, g.width() * s, g.height() * s));
        auto panel = std::make_unique<OverlayPanel>(id, screen, m_model, qt::point(bounds.origin),
                                                    QSizeF(bounds.width(), bounds.height()),
                                                    m_services.surfaces, *m_services.ownWindows, m_context);
        panel->winId();
        m_panels.push_back(std::move(panel));
    }
    // The windows must exist on the server before another connection shapes them.
    QGuiApplication::sync();
    for (const auto& panel : m_panels) {
        // Click-through and empty before it is ever shown, so it never takes a click or
        // hides the screen, not even for one frame.
        panel->setIgnoresMouseEvents(true);
        m_services.ownWindows->setOverlay(panel->windowNumber(), true);
        panel->frame();
        panel->applyShape(m_context.composited);
        if (m_shown) panel->show();
        m_services.ownWindows->set(panel->windowNumber(), panel->ignoresMouseEvents());
    }
    publishDrawnAreas();
}

void OverlayController::checkCompositor(double now) {
    if (m_compositorChecked && now - *m_compositorChecked < compositorCheckSeconds) return;
    m_compositorChecked = now;
    auto running = m_services.surfaces.compositorRunning();
    bool composited = !running.ok() || running.value();
    if (composited == m_context.composited) return;
    m_context.composited = composited;
    for (const auto& panel : m_panels) {
        panel->frame();
        panel->applyShape(composited);
        panel->update();
    }
}

void OverlayController::setVisibleToCapture(bool visible) {
    m_visibleToCapture = visible;
    publishDrawnAreas();
}

void OverlayController::publishDrawnAreas() {
    std::vector<Rect> drawn;
    if (!m_visibleToCapture) {
        for (const auto& panel : m_panels) {
            QPointF origin = panel->root().origin();
            for (const QRectF& area : panel->root().drawnAreas())
                drawn.push_back(qt::rect(area.translated(origin)));
        }
    }
    if (drawn == m_drawn) return;
    m_drawn = drawn;
    m_services.ownWindows->setDrawn(std::move(drawn));
}

void OverlayController::wake() {
    if (!m_sleepsUntil) return;
    m_sleepsUntil.reset();
    if (m_timer != nullptr && m_shown) m_timer->start(0);
}

void OverlayController::rest(Point pointer, double now) {
    bool fading = std::any_of(m_panels.begin(), m_panels.end(),
                              [](const auto& panel) { return panel->root().animating(); });
    bool still = m_lastPointer == pointer && !fading;
    m_lastPointer = pointer;
    std::optional<double> until;
    if (still) until = m_model.restsUntil(pointer, now, OverlayRootView::breathSteps);
    // The panels still rise on time, and read the pointer then in case its motion is not heard.
    if (until && m_raised) until = std::min(*until, *m_raised + raiseSeconds);
    m_sleepsUntil = until;
    m_slept = until.has_value();
    if (m_timer == nullptr || !m_shown) return;
    if (until) {
        // Just after the due time: what falls due expires strictly after it.
        double ms = std::ceil((*until - now) * 1000) + 1;
        m_timer->start(static_cast<int>(std::clamp(ms, 1.0, raiseSeconds * 1000 + 1)));
    } else if (m_timer->interval() != stepIntervalMs) {
        m_timer->start(stepIntervalMs);
    }
}

void OverlayController::step() {
    checkThread();
    Point pointer = m_services.displays.pointerLocation().valueOr(Point{0, 0});
    double now = m_services.clock.now();
    if (m_slept) m_model.resume(now);
    m_slept = false;
    m_sleepsUntil.reset();
    m_model.advance(pointer, now);
    checkCompositor(now);
    for (const auto& panel : m_panels) panel->frame();

    // With the figure near the edge of two displays both draw the pill: the
    // display holding the figure's centre has the say.
    const BuddyModel::Pose& pose = m_model.pose();
    Point centre{pose.tip.x + Theme::Buddy::tipToCenter.width, pose.tip.y + Theme::Buddy::tipToCenter.height};
    std::optional<Rect> pill;
    for (const auto& panel : m_panels) {
        std::optional<QRectF> frame = panel->root().pillFrame();
        if (!frame) continue;
        Rect global = qt::rect(frame->translated(panel->root().origin()));
        QPointF o = panel->root().origin();
        QSizeF size = panel->root().size();
        bool holdsCentre = Rect(o.x(), o.y(), size.width(), size.height()).contains(centre);
        if (!pill || holdsCentre) pill = global;
        if (holdsCentre) break;
    }
    m_model.setPillRect(pill);

    std::optional<Rect> hit;
    if (pill) hit = pill->insetBy(-hitMargin, -hitMargin);
    m_services.ownWindows->setTakingClicks(hit ? std::vector<Rect>{*hit} : std::vector<Rect>{});
    bool inside = hit && hit->contains(pointer);
    for (const auto& panel : m_panels) {
        if (panel->ignoresMouseEvents() == inside)
            panel->setIgnoresMouseEvents(!inside, hit);
        else if (inside)
            panel->setHitArea(hit);
    }

    if (const auto& confirm = m_model.confirm()) {
        // A confirmation that replaces another starts unhovered, wherever the pointer is.
        std::pair<std::string, double> asked{confirm->id, confirm->start};
        if (asked != m_hovered) {
            m_hovered = asked;
            m_hovering = false;
        }
        bool hovering = pill && pill->contains(pointer);
        if (hovering != m_hovering) {
            m_hovering = hovering;
            m_model.hoverConfirm(hovering);
        }
    } else {
        m_hovering = false;
        m_hovered.reset();
        for (const auto& panel : m_panels) panel->returnKeyboard();
    }

    if (!m_context.composited) {
        for (const auto& panel : m_panels) panel->applyShape(false);
    }
    publishDrawnAreas();
    if (!m_raised || now - *m_raised >= raiseSeconds) {
        m_raised = now;
        for (const auto& panel : m_panels) panel->raise();
    }
    rest(pointer, now);
}

}  // namespace taluvar
