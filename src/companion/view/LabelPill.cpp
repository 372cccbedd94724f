#include "companion/view/LabelPill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "companion/model/Theme.h"
#include "companion/view/FloatingSurface.h"
#include "companion/view/QtTheme.h"
#include "companion/view/TextCache.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

constexpr double spacing = 7;
constexpr double leadingPadding = 10;
constexpr double trailingPadding = 4;
constexpr double dotSize = 6;
constexpr double stopSize = 18;

}  // namespace

LabelPill::Layout LabelPill::layout(const QString& text) {
    // Asked for several times a frame with the same text: measured once.
    thread_local std::optional<std::pair<QString, Layout>> last;
    if (last && last->first == text) return last->second;
    QFontMetricsF metrics(qt::font(Theme::Typography::label));
    double textWidth = std::ceil(metrics.horizontalAdvance(text));
    Layout l;
    double x = leadingPadding;
    l.dot = QRectF(x, (height - dotSize) / 2, dotSize, dotSize);
    x += dotSize + spacing;
    l.text = QRectF(x, 0, textWidth, height);
    x += textWidth + spacing;
    l.stop = QRectF(x, (height - stopSize) / 2, stopSize, stopSize);
    x += stopSize + trailingPadding;
    l.size = QSizeF(x, height);
    last.emplace(text, l);
    return l;
}

LabelPill::Part LabelPill::hit(const Layout& layout, QPointF local) {
    // The button is the circle's square frame; the rest of the pill only holds the pointer.
    return layout.stop.contains(local) ? Part::stop : Part::none;
}

double LabelPill::dotOpacity(BuddyState state, double time) {
    if (state != BuddyState::listening) return 1;
    return 0.55 + 0.45 * std::cos(2 * std::numbers::pi * time / 1.2);
}

double LabelPill::sweep(double time) {
    return std::fmod(time, 1.1) / 1.1;
}

QString LabelPill::accessibleName(const QString& text) {
    return QString::fromStdString(L("Noravel, %@", text.toStdString()));
}

void LabelPill::paint(QPainter& painter, QPointF topLeft, BuddyState state, const QString& text, double time,
                      const ViewContext& context, SurfaceCache* shadows) {
    const AppearanceSource& a = *context.appearance;
    Layout l = layout(text);
    painter.save();
    painter.translate(topLeft);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(QPointF(0, 0), l.size), height / 2, height / 2);
    FloatingSurface::paint(painter, capsule, Material::ultraThin, context, shadows);

    QColor dot = qt::color(taluvar::dot(state, a));
    dot.setAlphaF(dot.alphaF() * static_cast<float>(dotOpacity(state, time)));
    painter.setBrush(dot);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(l.dot);

    QColor ink = qt::color(Theme::Palette::ink(a));
    QFont font = qt::font(Theme::Typography::label);
    painter.setFont(font);
    painter.setPen(ink);
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    double textTop = l.text.center().y() - QFontMetricsF(font).height() / 2;
    painter.drawStaticText(QPointF(l.text.left(), textTop), TextCache::get(text, font));
    if (state == BuddyState::thinking && !Theme::Motion::reduce(*context.options)) {
        double p = sweep(time);
        QColor sky = qt::color(Theme::Palette::sky(a));
        QColor clear = sky;
        clear.setAlphaF(0);
        QLinearGradient light(l.text.left(), 0, l.text.right(), 0);
        light.setColorAt(std::max(p - 0.25, 0.0), clear);
        light.setColorAt(p, sky);
        light.setColorAt(std::min(p + 0.25, 1.0), clear);
        painter.setPen(QPen(QBrush(light), 1));
        painter.drawText(l.text, flags, text);
    }

    QColor stopFill = qt::color(Theme::Palette::ink(a).opacity(0.1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(stopFill);
    painter.drawEllipse(l.stop);
    QPainterPath square;
    square.addRoundedRect(QRectF(l.stop.center() - QPointF(3.5, 3.5), QSizeF(7, 7)), 1.5, 1.5);
    painter.fillPath(square, ink);
    painter.restore();
}

}  // namespace taluvar
