#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>
#include <optional>
#include <vector>

#include "companion/model/BuddyModel.h"
#include "companion/view/BuddyFigure.h"
#include "companion/view/ConfirmPill.h"
#include "companion/view/FigureTransition.h"
#include "companion/view/PillContent.h"
#include "companion/view/SurfaceCache.h"
#include "companion/view/ViewContext.h"

class QPainter;

namespace taluvar {

// Everything one overlay panel draws of the buddy model on its display: the
// brain's ink marks, the flight trail, the click ripple, and, while the figure
// is on or near this display, the figure with its speech bubble and pill.
// Points are the model's global points less the display's origin. Each frame
// it works out what moved and repaints only the union of the old and new
// bounds of that.
class OverlayRootView {
  public:
    static constexpr double nearMargin = 60;
    static constexpr double bubbleFrameWidth = 264;
    static constexpr double bubbleFrameHeight = 140;
    static constexpr double pillFrameWidth = 600;
    static constexpr double pillFrameHeight = 60;
    // The figure is drawn at this many levels of its breath.
    static constexpr double breathSteps = 8;

    OverlayRootView(const BuddyModel& model, QPointF origin, QSizeF size);

    [[nodiscard]] QPointF origin() const { return m_origin; }
    [[nodiscard]] QSizeF size() const { return m_size; }

    // Geometry of one frame, in panel points.
    // Whether a figure with its tip at `tip` is drawn on a panel of `size`.
    [[nodiscard]] static bool isNear(QPointF tip, QSizeF size);
    // The figure's 28-point grid to panel points: the tip on the model's tip,
    // shifted by the shake, scaled and tilted about the body centre.
    [[nodiscard]] static QTransform figureTransform(const BuddyModel::Pose& pose, QPointF origin);
    [[nodiscard]] static QPointF figureCentre(const BuddyModel::Pose& pose, QPointF origin);
    struct BubblePlacement {
        bool tailOnLeft = true;
        QPointF frameCentre;
        friend bool operator==(const BubblePlacement&, const BubblePlacement&) = default;
    };
    // Right of the figure unless the bubble would pass the display's right
    // edge; then left of it with the tail on the right.
    [[nodiscard]] static BubblePlacement bubblePlacement(QPointF figureCentre, double panelWidth);
    [[nodiscard]] static QRectF bubbleRect(const BubblePlacement& placement, QSizeF bubbleSize);
    [[nodiscard]] static QPointF pillCentre(QPointF figureCentre);
    struct RippleLook {
        QPointF centre;
        double scale = 0.4;
        double opacity = 0.7;
        friend bool operator==(const RippleLook&, const RippleLook&) = default;
    };
    // `progress` is the ripple's age over its 0.6 s lifetime.
    [[nodiscard]] static RippleLook ripple(QPointF centre, double progress);

    // Works out this frame from the model; returns what must be repainted.
    QRegion update(const ViewContext& context);
    // Paints the frame computed by the last update() inside `area`.
    void paint(QPainter& painter, const QRectF& area, const ViewContext& context,
               ConfirmPill::Part pressed = ConfirmPill::Part::none);

    // The pill drawn on this panel in this frame, panel points; none without one.
    [[nodiscard]] std::optional<QRectF> pillFrame() const;
    [[nodiscard]] const PillContent::Look& pillLook() const { return m_pill.current(); }
    // Where this panel paints, for masking it out of captures.
    [[nodiscard]] std::vector<QRectF> drawnAreas() const;
    // The opaque pixels drawn without a compositor: the window's shape.
    [[nodiscard]] QRegion solidRegion() const;
    // Everything drawn in the frame, for a full repaint.
    [[nodiscard]] QRegion everything() const;
    // Whether the last update() found anything to repaint.
    [[nodiscard]] bool changed() const { return m_changed; }
    // Whether the last update() found a change of state still fading in.
    [[nodiscard]] bool animating() const { return m_animating; }

  private:
    struct Global {
        bool composited = true;
        bool reduceMotion = false;
        bool increaseContrast = false;
        bool solidSurfaces = false;
        QRgb accent = 0;
        bool dark = false;
        friend bool operator==(const Global&, const Global&) = default;
    };
    struct InkItem {
        BuddyModel::Ink ink;
        QRectF bounds;
        QRegion solid;                 // the pixels the mark paints
        std::vector<QRectF> covering;  // those pixels on a coarse grid, for masking captures
    };
    struct FigureItem {
        BuddyFigure::Input input;
        FigureTransition::Blend blend;
        QTransform transform;
        QRectF bounds;
        BuddyFigure::SolidRings rings;  // without a compositor
        bool operator==(const FigureItem& o) const {
            return input == o.input && blend == o.blend && transform == o.transform;
        }
    };
    struct BubbleItem {
        BuddyModel::Bubble bubble;
        BubblePlacement placement;
        QRectF rect;
        QRectF bounds;
        size_t shown = 0;
        double opacity = 1;
        bool caret = false;
        bool operator==(const BubbleItem& o) const {
            return bubble == o.bubble && placement == o.placement && rect == o.rect && shown == o.shown &&
                   opacity == o.opacity && caret == o.caret;
        }
    };
    struct PillItem {
        std::vector<PillContent::Layer> layers;
        QPointF centre;
        double phase = 0;  // the dot's pulse or the thinking light
        std::optional<QRectF> rect;
        QRectF bounds;
        bool operator==(const PillItem& o) const {
            return layers == o.layers && centre == o.centre && phase == o.phase;
        }
    };
    struct Scene {
        Global global;
        std::vector<InkItem> ink;
        std::vector<BuddyModel::TrailDot> trail;
        QRectF trailBounds;
        QRegion trailRegion;  // dot by dot: the bounds of a long trail are mostly empty
        std::optional<RippleLook> ripple;
        QRectF rippleBounds;
        std::optional<FigureItem> figure;
        std::optional<BubbleItem> bubble;
        std::optional<PillItem> pill;
        double time = 0;
    };

    [[nodiscard]] Scene compute(const ViewContext& context);
    [[nodiscard]] InkItem inkItem(const BuddyModel::Ink& ink) const;
    [[nodiscard]] static QRegion difference(const Scene& before, const Scene& after);
    [[nodiscard]] static QRegion all(const Scene& scene);

    const BuddyModel& m_model;
    QPointF m_origin;
    QSizeF m_size;
    Scene m_scene;
    bool m_first = true;
    bool m_changed = true;
    bool m_animating = false;
    FigureTransition m_transition;
    PillContent m_pill;
    BuddyFigure m_figure;
    SurfaceCache m_bubbleShadows;
};

}  // namespace taluvar
