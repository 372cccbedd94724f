#include "companion/view/InkView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>

#include "companion/model/Theme.h"
#include "companion/view/QtTheme.h"

namespace taluvar {

namespace {

constexpr double circleWidth = 2.5;
constexpr double boxWidth = 2;
constexpr double boxRadius = 6;

QString inkText(const BuddyModel::Ink& ink) {
    return QString::fromStdString(ink.text.value_or(std::string()));
}

QRectF textRect(const BuddyModel::Ink& ink, QPointF origin) {
    QFontMetricsF metrics(qt::font(Theme::Typography::headline));
    QString text = inkText(ink);
    QSizeF size(std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.height()));
    QRectF f = InkView::frame(ink, origin);
    return {f.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

QPainterPath outline(const BuddyModel::Ink& ink, QRectF f) {
    QPainterPath path;
    if (InkView::kind(ink.shape) == InkView::Kind::circle)
        path.addEllipse(f);
    else
        path.addRoundedRect(f, boxRadius, boxRadius);
    return path;
}

QPen pen(const BuddyModel::Ink& ink) {
    QColor color = qt::color(ink.color);
    if (InkView::kind(ink.shape) == InkView::Kind::circle) {
        QPen p(color, circleWidth);
        p.setJoinStyle(Qt::MiterJoin);
        return p;
    }
    QPen p(color, boxWidth);
    p.setJoinStyle(Qt::MiterJoin);
    p.setCapStyle(Qt::FlatCap);
    // Qt's dash lengths are in line widths.
    p.setDashPattern({6 / boxWidth, 4 / boxWidth});
    return p;
}

}  // namespace

InkView::Kind InkView::kind(const std::string& shape) {
    if (shape == "circle") return Kind::circle;
    if (shape == "text") return Kind::text;
    return Kind::box;
}

QRectF InkView::frame(const BuddyModel::Ink& ink, QPointF origin) {
    return qt::rect(ink.rect).translated(-origin);
}

QRectF InkView::bounds(const BuddyModel::Ink& ink, QPointF origin) {
    if (kind(ink.shape) == Kind::text) return textRect(ink, origin).adjusted(-1, -1, 1, 1);
    double half = (kind(ink.shape) == Kind::circle ? circleWidth : boxWidth) / 2 + 1;
    return frame(ink, origin).adjusted(-half, -half, half, half);
}

QPainterPath InkView::covered(const BuddyModel::Ink& ink, QPointF origin) {
    QPainterPath path;
    if (kind(ink.shape) == Kind::text) {
        QRectF r = textRect(ink, origin);
        QFontMetricsF metrics(qt::font(Theme::Typography::headline));
        path.addText(QPointF(r.left(), r.top() + metrics.ascent()), qt::font(Theme::Typography::headline),
                     inkText(ink));
        QPainterPathStroker stroker;
        stroker.setWidth(1);
        return path.united(stroker.createStroke(path));
    }
    QPainterPathStroker stroker(pen(ink));
    return stroker.createStroke(outline(ink, frame(ink, origin)));
}

void InkView::paint(QPainter& painter, const BuddyModel::Ink& ink, QPointF origin) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind(ink.shape) == Kind::text) {
        QRectF r = textRect(ink, origin);
        painter.setFont(qt::font(Theme::Typography::headline));
        painter.setPen(qt::color(ink.color));
        painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, inkText(ink));
    } else {
        painter.strokePath(outline(ink, frame(ink, origin)), pen(ink));
    }
    painter.restore();
}

}  // namespace taluvar
