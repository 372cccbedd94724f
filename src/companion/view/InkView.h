#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include "companion/model/BuddyModel.h"
#include "companion/view/ViewContext.h"

class QPainter;

namespace taluvar {

// One of the brain's marks on a panel: an ellipse for "circle", its text for
// "text", a dashed rounded box for any other shape (compared exactly), centred
// on the mark's rectangle. Takes no clicks.
struct InkView {
    enum class Kind { circle, text, box };

    [[nodiscard]] static Kind kind(const std::string& shape);
    // The mark's rectangle in panel coordinates.
    [[nodiscard]] static QRectF frame(const BuddyModel::Ink& ink, QPointF origin);
    // Everything the mark paints, in panel coordinates.
    [[nodiscard]] static QRectF bounds(const BuddyModel::Ink& ink, QPointF origin);
    // What it covers, for the window shape without a compositor.
    [[nodiscard]] static QPainterPath covered(const BuddyModel::Ink& ink, QPointF origin);

    static void paint(QPainter& painter, const BuddyModel::Ink& ink, QPointF origin);
};

}  // namespace taluvar
