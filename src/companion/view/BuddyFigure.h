#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <optional>

#include "companion/model/BuddyState.h"
#include "companion/view/FigureTransition.h"
#include "companion/view/ViewContext.h"

class QPainter;

namespace taluvar {

// The buddy figure for one frame, drawn on its 28-point grid (tip at (3, 3),
// body centre at (16, 16)): rings while listening, the done burst, the body
// in the state's gradient with gloss and white outline, the thinking shimmer,
// the state's glyph, and a coloured glow of the whole. The composite before
// breathing is kept as an image until something in it changes, so a figure
// that only moves or breathes is not drawn again. Never takes clicks and is
// not seen by assistive technologies.
class BuddyFigure {
  public:
    struct Input {
        BuddyState state = BuddyState::idle;
        double micLevel = 0;
        double time = 0;
        double breath = 0;
        std::optional<double> burst;  // seconds since the done burst began
        friend bool operator==(const Input&, const Input&) = default;
    };

    // Every state's targets; a state change cross-fades between two of them.
    struct Layers {
        double accentBody = 1;  // layer 3
        double stateBody = 0;   // layer 4
        double listening = 0;   // rings
        double shimmer = 0;
        QColor glowColor;
        double glowRadius = 6;
        double glowY = 4;
    };
    [[nodiscard]] static Layers layers(BuddyState state, const ViewContext& context);

    // The ring drawn at the body centre: scale about its centre and opacity.
    struct Ring {
        double scale = 1;
        double opacity = 0;
        friend bool operator==(const Ring&, const Ring&) = default;
    };
    // The listening rings for a microphone level: the inner one, and the outer
    // one, which Reduce Motion leaves out.
    [[nodiscard]] static Ring innerRing(double micLevel, bool reduceMotion);
    [[nodiscard]] static std::optional<Ring> outerRing(double micLevel, bool reduceMotion);
    // The done burst, absent before it starts and from 0.6 s on.
    [[nodiscard]] static std::optional<Ring> burstRing(std::optional<double> burst);
    // The shimmer band's horizontal offset from the centre at `time`.
    [[nodiscard]] static double shimmerOffset(double time);

    // Breathing: 3.5 % larger about the body centre and 1.5 points higher at full breath.
    [[nodiscard]] static QTransform breathing(double breath);
    // Where the composite lies on the grid, glow and rings included.
    [[nodiscard]] static QRectF imageRect();
    // The opaque outline drawn without a compositor, for the window shape.
    [[nodiscard]] static QPainterPath solidOutline();
    // Without a compositor the listening rings and the done burst are drawn
    // as opaque strokes, like the body: the areas they cover, on the grid
    // before breathing.
    struct SolidRings {
        QPainterPath listening;
        QPainterPath burst;
    };
    [[nodiscard]] static SolidRings solidRings(const Input& input, const FigureTransition::Blend& blend,
                                               const ViewContext& context);

    // Draws on the painter's current grid; `blend` is the state cross-fade.
    void paint(QPainter& painter, const Input& input, const FigureTransition::Blend& blend,
               const ViewContext& context);
    // Makes the composite ready for a figure drawn `onScreenScale` device
    // pixels a point; the part of the grid it covers, before breathing.
    QRectF prepare(const Input& input, const FigureTransition::Blend& blend, const ViewContext& context,
                   double onScreenScale);

  private:
    struct Key {
        FigureTransition::Blend blend;
        double micLevel = 0;
        std::optional<double> burst;
        double shimmer = 0;
        bool reduceMotion = false;
        bool increaseContrast = false;
        bool composited = true;
        QRgb accent = 0;
        bool dark = false;
        double scale = 1;
        friend bool operator==(const Key&, const Key&) = default;
    };

    [[nodiscard]] static SolidRings ringsOf(double listening, double micLevel, bool reduceMotion,
                                            std::optional<double> burst);
    [[nodiscard]] QImage render(const Key& key, const Input& input, const ViewContext& context) const;

    std::optional<Key> m_key;
    QImage m_image;
    QRect m_usedPixels;
    QRectF m_used;
};

}  // namespace taluvar
