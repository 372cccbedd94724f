#include "companion/view/OverlayPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBackingStore>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <vector>

#include "client/platform/OverlaySurfaces.h"
#include "client/platform/OwnWindows.h"
#include "companion/view/QtTheme.h"

namespace taluvar {

namespace {

const char* const confirmElementName = "noravel-confirm-pill";

OverlayPanel* panelOf(QObject* object) {
    return dynamic_cast<OverlayPanel*>(object);
}

// The panel for assistive technologies: nothing while no confirmation is
// pending; then the confirm pill inside it.
class PanelAccessible final : public QAccessibleWidget {
  public:
    PanelAccessible(QWidget* panel, const BuddyModel& model)
        : QAccessibleWidget(panel, QAccessible::Window), m_model(model) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!m_model.confirm()) s.invisible = true;
        return s;
    }
    int childCount() const override { return m_model.confirm() ? QAccessibleWidget::childCount() : 0; }
    QAccessibleInterface* child(int index) const override {
        return m_model.confirm() ? QAccessibleWidget::child(index) : nullptr;
    }

  private:
    const BuddyModel& m_model;
};

// The confirm pill: one container named for what the agent wants to do, with
// the actions "Cancel" and "Do it now".
class ConfirmAccessible final : public QAccessibleWidget {
  public:
    ConfirmAccessible(QWidget* element, OverlayPanel& panel, const BuddyModel& model)
        : QAccessibleWidget(element, QAccessible::Grouping), m_panel(panel), m_model(model) {}

    QString text(QAccessible::Text t) const override {
        const auto& confirm = m_model.confirm();
        if (t != QAccessible::Name || !confirm) return QAccessibleWidget::text(t);
        return ConfirmPill::accessibleName(
            QString::fromStdString(confirm->summary),
            ConfirmPill::shownSeconds(confirm->remaining(m_model.pose().time)));
    }
    QStringList actionNames() const override {
        if (!m_model.confirm()) return {};
        return {ConfirmPill::cancelLabel(), ConfirmPill::approveActionName()};
    }
    void doAction(const QString& name) override {
        if (name == ConfirmPill::cancelLabel()) m_panel.cancel();
        if (name == ConfirmPill::approveActionName()) m_panel.approve();
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == ConfirmPill::cancelLabel()) return {QStringLiteral("Escape")};
        if (name == ConfirmPill::approveActionName()) return {QStringLiteral("Return")};
        return {};
    }

  private:
    OverlayPanel& m_panel;
    const BuddyModel& m_model;
};

// Panels and their confirm pills are told apart by type, not class name:
// neither declares a meta-object of its own.
QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    if (OverlayPanel* panel = panelOf(object)) return new PanelAccessible(panel, panel->model());
    if (object != nullptr && object->objectName() == QLatin1String(confirmElementName)) {
        if (OverlayPanel* panel = panelOf(object->parent()))
            return new ConfirmAccessible(static_cast<QWidget*>(object), *panel, panel->model());
    }
    return nullptr;
}

}  // namespace

OverlayPanel::OverlayPanel(uint32_t displayID, QScreen* screen, BuddyModel& model, QPointF origin,
                           QSizeF size, OverlaySurfaces& surfaces, OwnWindows& ownWindows,
                           const ViewContext& context)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      m_displayID(displayID),
      m_model(model),
      m_surfaces(surfaces),
      m_ownWindows(ownWindows),
      m_context(context),
      m_root(model, origin, size) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Both before the native window exists: Qt then picks a visual with alpha.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setFocusPolicy(Qt::StrongFocus);
    // Qt never paints it, so it never makes a store of the window's size; the
    // panel paints what changed, and what the display exposes, itself.
    setUpdatesEnabled(false);
    if (screen != nullptr) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    m_confirmElement = new QWidget(this);
    m_confirmElement->setObjectName(QString::fromLatin1(confirmElementName));
    m_confirmElement->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_confirmElement->hide();
}

OverlayPanel::~OverlayPanel() = default;

int64_t OverlayPanel::windowNumber() const {
    if (!testAttribute(Qt::WA_WState_Created)) return 0;
    return static_cast<int64_t>(winId());
}

void OverlayPanel::setIgnoresMouseEvents(bool ignores, std::optional<Rect> hitArea) {
    m_ignoresMouse = ignores;
    m_hitArea = ignores ? std::nullopt : hitArea;
    if (int64_t number = windowNumber(); number > 0) {
        std::vector<Rect> area;
        if (m_hitArea) {
            Rect local(m_hitArea->minX() - m_root.origin().x(), m_hitArea->minY() - m_root.origin().y(),
                       m_hitArea->width(), m_hitArea->height());
            if (auto inside = local.intersection(Rect(0, 0, m_root.size().width(), m_root.size().height())))
                area.push_back(*inside);
        }
        (void)m_surfaces.setInputArea(number, area);
    }
    m_ownWindows.set(windowNumber(), m_ignoresMouse);
    if (ignores && m_pressed != Pressed::none) {
        m_pressed = Pressed::none;
        repaintAll();
    }
}

void OverlayPanel::setHitArea(std::optional<Rect> hitArea) {
    if (m_ignoresMouse || hitArea == m_hitArea) return;
    setIgnoresMouseEvents(false, hitArea);
}

QPointF OverlayPanel::toPoints(QPointF logical) const {
    return logical * devicePixelRatioF();
}

QRegion OverlayPanel::toLogical(const QRegion& points) const {
    double scale = devicePixelRatioF();
    if (scale == 1) return points;
    QRegion out;
    for (const QRect& r : points) {
        QRectF f(r.x() / scale, r.y() / scale, r.width() / scale, r.height() / scale);
        out += f.toAlignedRect();
    }
    return out;
}

void OverlayPanel::frame() {
    // What the last change of shape exposed has been shown by now.
    m_expectedExposure = QRegion();
    QRegion dirty = m_root.update(m_context);
    syncAccessibility();
    if (dirty.isEmpty()) return;
    // A paint clipped to one rectangle copies images straight in; a clip of
    // many rectangles sends every pixel through Qt's span fillers (and its
    // thread pool). Where the many add up to nearly their bounding box, the
    // box is cheaper to paint.
    QRect box = dirty.boundingRect();
    int64_t area = 0;
    for (const QRect& r : dirty) area += int64_t{r.width()} * r.height();
    if (dirty.rectCount() > 1 && int64_t{box.width()} * box.height() <= area * 3 / 2) dirty = box;
    schedulePaint(toLogical(dirty));
}

void OverlayPanel::repaintAll() {
    schedulePaint(toLogical(m_root.everything()));
}

void OverlayPanel::schedulePaint(const QRegion& logical) {
    m_pendingPaint += logical;
    if (m_paintQueued) return;
    m_paintQueued = true;
    // From the event loop, as Qt paints: after this step has set the shape.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_paintQueued = false;
            QRegion region;
            region.swap(m_pendingPaint);
            paintNow(region);
        },
        Qt::QueuedConnection);
}

void OverlayPanel::applyShape(bool composited) {
    int64_t number = windowNumber();
    if (number <= 0) return;
    if (composited) {
        if (m_shape) (void)m_surfaces.setShownArea(number, std::nullopt);
        m_shape.reset();
        return;
    }
    // Nothing moved: the shape stands.
    if (m_shape && !m_root.changed()) return;
    QRegion shape = m_root.solidRegion();
    if (m_shape && *m_shape == shape) return;
    std::vector<Rect> rects;
    for (const QRect& r : shape) rects.emplace_back(r.x(), r.y(), r.width(), r.height());
    (void)m_surfaces.setShownArea(number, rects);
    // What the shape grows by was outside it, where the server kept nothing
    // of what was painted: painted again once the shape is set (band by band,
    // each its box), so the server exposing it (as one box) needs no second paint.
    if (m_shape) {
        QRegion grown = toLogical(shape - *m_shape);
        m_expectedExposure = grown.boundingRect();
        schedulePaint(grown);
    }
    m_shape = shape;
}

void OverlayPanel::syncAccessibility() {
    std::optional<QRectF> pill = m_root.pillFrame();
    bool confirm = m_model.confirm().has_value() && pill.has_value();
    if (confirm) {
        double scale = devicePixelRatioF();
        QRect r = QRectF(pill->topLeft() / scale, pill->size() / scale).toAlignedRect();
        if (m_confirmElement->geometry() != r) m_confirmElement->setGeometry(r);
    }
    if (confirm == m_confirmShown) return;
    m_confirmShown = confirm;
    m_confirmElement->setVisible(confirm);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.invisible = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void OverlayPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintArea(painter, event->rect());
}

void OverlayPanel::paintArea(QPainter& painter, QRectF area) {
    double scale = devicePixelRatioF();
    if (scale != 1) {
        painter.scale(1 / scale, 1 / scale);
        area = QRectF(area.topLeft() * scale, area.size() * scale);
    }
    ConfirmPill::Part pressed = m_pressed == Pressed::cancel ? ConfirmPill::Part::cancel
                                : m_pressed == Pressed::now  ? ConfirmPill::Part::now
                                                             : ConfirmPill::Part::none;
    m_root.paint(painter, area, m_context, pressed);
}

void OverlayPanel::paintNow(const QRegion& logical) {
    QWindow* window = windowHandle();
    if (window == nullptr || !window->isExposed()) return;  // painted in full when exposed
    QRegion region = logical & rect();
    if (region.isEmpty()) return;
    const QSize stripSize(width(), std::min(stripRows, height()));
    if (!m_strip) m_strip = std::make_unique<QBackingStore>(window);
    if (m_strip->size() != stripSize) m_strip->resize(stripSize);
    // A band at a time, each the box around what it holds of the region: the
    // box is painted whole, as one rectangle is cheaper than many.
    std::vector<QRect> bands;
    const QRect bounds = region.boundingRect();
    for (int top = bounds.top(); top <= bounds.bottom(); top += stripSize.height()) {
        QRegion part = region & QRect(bounds.left(), top, bounds.width(), stripSize.height());
        if (!part.isEmpty()) bands.push_back(part.boundingRect());
    }
    // Bands side by side in the strip where they fit: painting the strip again
    // waits for the server to have read it, one round trip per paint.
    for (size_t first = 0; first < bands.size();) {
        size_t end = first;
        std::vector<QRect> inStrip;
        QRegion used;
        for (int x = 0; end < bands.size() && (end == first || x + bands[end].width() <= stripSize.width());
             ++end) {
            inStrip.emplace_back(x, 0, bands[end].width(), bands[end].height());
            used += inStrip.back();
            x += bands[end].width();
        }
        // Cleared to transparent, as Qt clears what it repaints of a translucent window.
        m_strip->beginPaint(used);
        {
            QPainter painter(m_strip->paintDevice());
            for (size_t i = first; i < end; ++i) {
                const QRect& at = inStrip[i - first];
                painter.save();
                painter.setClipRect(at);
                painter.translate(at.topLeft() - bands[i].topLeft());
                paintArea(painter, bands[i]);
                painter.restore();
            }
        }
        m_strip->endPaint();
        for (size_t i = first; i < end; ++i)
            m_strip->flush(bands[i], window, inStrip[i - first].topLeft() - bands[i].topLeft());
        first = end;
    }
}

void OverlayPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_watchingExposes && windowHandle() != nullptr) {
        windowHandle()->installEventFilter(this);
        m_watchingExposes = true;
    }
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* event) {
    // What the display shows again (the panel mapped, its shape grown, a
    // window above it gone) holds nothing until painted.
    if (event->type() == QEvent::Paint && watched == windowHandle()) {
        const QRegion& exposed = static_cast<QPaintEvent*>(event)->region();
        paintNow(exposed - m_expectedExposure);
        m_expectedExposure -= exposed;
    }
    return QWidget::eventFilter(watched, event);
}

OverlayPanel::Pressed OverlayPanel::partAt(QPointF local) const {
    std::optional<QRectF> frame = m_root.pillFrame();
    if (!frame) return Pressed::none;
    const PillContent::Look& look = m_root.pillLook();
    QPointF inPill = local - frame->topLeft();
    if (look.kind == PillContent::Kind::label) {
        return LabelPill::hit(LabelPill::layout(look.text), inPill) == LabelPill::Part::stop ? Pressed::stop
                                                                                             : Pressed::none;
    }
    if (look.kind == PillContent::Kind::confirm) {
        auto layout =
            ConfirmPill::layout(look.text, ConfirmPill::shownSeconds(look.remaining), look.screenWidth);
        switch (ConfirmPill::hit(layout, inPill)) {
            case ConfirmPill::Part::cancel:
                return Pressed::cancel;
            case ConfirmPill::Part::now:
                return Pressed::now;
            case ConfirmPill::Part::none:
                break;
        }
    }
    return Pressed::none;
}

void OverlayPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QPointF local = toPoints(event->position());
    std::optional<QRectF> frame = m_root.pillFrame();
    // The confirm pill takes the keyboard when it is clicked, so Escape and Return work there.
    if (frame && frame->contains(local) && m_root.pillLook().kind == PillContent::Kind::confirm &&
        !m_keyboard) {
        if (int64_t number = windowNumber(); number > 0 && m_surfaces.takeKeyboard(number).ok())
            m_keyboard = true;
    }
    m_pressed = partAt(local);
    if (m_pressed != Pressed::none) repaintAll();
}

void OverlayPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    Pressed pressed = m_pressed;
    m_pressed = Pressed::none;
    if (pressed == Pressed::none) return;
    repaintAll();
    // A button acts when the pointer is let go over the button it went down on.
    if (partAt(toPoints(event->position())) != pressed) return;
    switch (pressed) {
        case Pressed::stop:
            if (const auto& stop = m_model.onStop()) stop();
            break;
        case Pressed::cancel:
            cancel();
            break;
        case Pressed::now:
            approve();
            break;
        case Pressed::none:
            break;
    }
}

void OverlayPanel::keyPressEvent(QKeyEvent* event) {
    if (!m_model.confirm()) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Escape:
            cancel();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            approve();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

void OverlayPanel::approve() {
    m_model.answerConfirm(true);
}

void OverlayPanel::cancel() {
    m_model.answerConfirm(false);
}

void OverlayPanel::returnKeyboard() {
    if (!m_keyboard) return;
    m_keyboard = false;
    if (int64_t number = windowNumber(); number > 0) (void)m_surfaces.returnKeyboard(number);
}

}  // namespace taluvar
