#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "client/platform/OwnWindows.h"
#include "companion/model/BuddyModel.h"
#include "companion/view/ConfirmPill.h"
#include "companion/view/LabelPill.h"
#include "companion/view/OverlayRootView.h"
#include "companion/view/ViewContext.h"

class QBackingStore;
class QScreen;

namespace taluvar {

class OverlaySurfaces;

// One click-through overlay window covering one display: a frameless tool
// window that bypasses the window manager, stays on top, draws translucently
// and never takes focus when shown. The pointer passes through it except over
// the pill, where the controller lets it take clicks; clicking the confirm
// pill gives it the keyboard, so Escape cancels and Return approves.
// Assistive technologies see it only while a confirmation is pending, and then
// only the confirm pill with its two actions.
// It paints through a strip of its own width and a few rows, a band at a time,
// rather than through a store of the whole display's size: what it draws is
// small, and Qt's store for a top-level window is always the window's size.
class OverlayPanel final : public QWidget {
  public:
    // The panel for `screen`, drawing `model` on the display `displayID`
    // whose bounds (global points) are `origin` and `size`.
    OverlayPanel(uint32_t displayID, QScreen* screen, BuddyModel& model, QPointF origin, QSizeF size,
                 OverlaySurfaces& surfaces, OwnWindows& ownWindows, const ViewContext& context);
    ~OverlayPanel() override;

    [[nodiscard]] uint32_t displayID() const { return m_displayID; }
    // The native window id; 0 before the window exists.
    [[nodiscard]] int64_t windowNumber() const;
    [[nodiscard]] BuddyModel& model() { return m_model; }
    [[nodiscard]] OverlayRootView& root() { return m_root; }
    [[nodiscard]] const OverlayRootView& root() const { return m_root; }

    [[nodiscard]] bool ignoresMouseEvents() const { return m_ignoresMouse; }
    // Lets the pointer through everywhere, or takes it inside `hitArea`
    // (global points); reports the window to the registry of own windows.
    void setIgnoresMouseEvents(bool ignores, std::optional<Rect> hitArea = std::nullopt);
    // Keeps the area taking clicks on the pill as it changes.
    void setHitArea(std::optional<Rect> hitArea);

    // Works out this frame and repaints what changed.
    void frame();
    // Everything drawn in this frame painted again.
    void repaintAll();
    // The window's shape without a compositor; none: the whole window.
    void applyShape(bool composited);

    // Whether this panel took the keyboard for the confirm pill.
    [[nodiscard]] bool hasKeyboard() const { return m_keyboard; }
    void returnKeyboard();

    // For the confirm pill's accessible actions and keys.
    void approve();
    void cancel();

    // The rows of the strip it paints through.
    static constexpr int stripRows = 128;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    enum class Pressed { none, stop, cancel, now };
    [[nodiscard]] Pressed partAt(QPointF local) const;
    [[nodiscard]] QPointF toPoints(QPointF logical) const;
    [[nodiscard]] QRegion toLogical(const QRegion& points) const;
    void syncAccessibility();
    // Paints `logical` (the widget's coordinates) from the event loop, or now, through the strip.
    void schedulePaint(const QRegion& logical);
    void paintNow(const QRegion& logical);
    void paintArea(QPainter& painter, QRectF logicalArea);

    uint32_t m_displayID;
    BuddyModel& m_model;
    OverlaySurfaces& m_surfaces;
    OwnWindows& m_ownWindows;
    const ViewContext& m_context;
    OverlayRootView m_root;
    bool m_ignoresMouse = true;
    std::optional<Rect> m_hitArea;
    Pressed m_pressed = Pressed::none;
    bool m_keyboard = false;
    std::optional<QRegion> m_shape;
    QWidget* m_confirmElement = nullptr;
    bool m_confirmShown = false;
    std::unique_ptr<QBackingStore> m_strip;
    bool m_watchingExposes = false;
    QRegion m_pendingPaint;
    bool m_paintQueued = false;
    QRegion m_expectedExposure;
};

}  // namespace taluvar
