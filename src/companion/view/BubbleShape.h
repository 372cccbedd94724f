#pragma once

#include <QPainterPath>
#include <QRectF>

namespace taluvar {

// The speech bubble's outline: a rounded body narrowed by 8 points on the
// tail's side, and a tail 10 points tall that reaches from the body to the
// rectangle's edge at mid-height.
struct BubbleShape {
    bool tailOnLeft = false;

    static constexpr double tailLength = 8;

    [[nodiscard]] static QRectF body(const QRectF& rect, bool tailOnLeft);
    [[nodiscard]] static double cornerRadius(const QRectF& body);
    // The body and the open tail piece, as the fill sees them.
    [[nodiscard]] QPainterPath path(const QRectF& rect) const;
    // One closed outline of body and tail, for the border.
    [[nodiscard]] QPainterPath outline(const QRectF& rect) const;
};

}  // namespace taluvar
