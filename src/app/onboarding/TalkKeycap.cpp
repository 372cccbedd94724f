#include "app/onboarding/TalkKeycap.h"

#include <QPainter>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {
constexpr double sideInset = 8;
}

TalkKeycap::TalkKeycap(std::optional<QString> small, const QString& main, bool lit, bool wide,
                       KitContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_small(std::move(small)), m_main(main), m_lit(lit), m_wide(wide) {
    setFixedSize(sizeHint());
    setAccessibleName(m_small ? *m_small + QLatin1Char(' ') + m_main : m_main);
}

void TalkKeycap::setLit(bool lit) {
    if (lit == m_lit) return;
    m_lit = lit;
    update();
}

QFont TalkKeycap::mainFont() const {
    return kit::systemFont(m_wide ? 13 : 15, FontWeight::medium);
}

QSize TalkKeycap::sizeHint() const {
    return {m_wide ? wideWidth : narrowWidth, height};
}

void TalkKeycap::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = m_lit ? 1.5 : 1;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const QPainterPath shape = kit::roundedRect(box, Theme::Radius::keycap);
    painter.fillPath(shape, kit::qcolor(Theme::Palette::surface(a)));
    painter.setPen(
        QPen(kit::qcolor(m_lit ? Theme::Palette::canopy(a) : Theme::Palette::hairlineStrong(a)), border));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // The caption and glyph stacked, centred as a block; leading on a wide cap.
    const QFont smallFont = kit::systemFont(8, FontWeight::regular);
    const QFont main = mainFont();
    QFontMetricsF smallMetrics(smallFont);
    QFontMetricsF mainMetrics(main);
    const double smallHeight = m_small ? smallMetrics.height() : 0;
    const double stackHeight = smallHeight + mainMetrics.height();
    const double stackWidth = std::max(m_small ? smallMetrics.horizontalAdvance(*m_small) : 0.0,
                                       mainMetrics.horizontalAdvance(m_main));
    const QRectF inner = QRectF(rect()).adjusted(sideInset, 0, -sideInset, 0);
    const double left = m_wide ? inner.left() : inner.center().x() - stackWidth / 2;
    double top = inner.center().y() - stackHeight / 2;
    if (m_small) {
        painter.setFont(smallFont);
        painter.setPen(kit::qcolor(Theme::Palette::ink3(a)));
        painter.drawText(QRectF(left, top, inner.right() - left, smallHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(*m_small, Qt::ElideRight, inner.right() - left));
        top += smallHeight;
    }
    painter.setFont(main);
    painter.setPen(kit::qcolor(Theme::Palette::ink(a)));
    painter.drawText(QRectF(left, top, inner.right() - left, mainMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     mainMetrics.elidedText(m_main, Qt::ElideRight, inner.right() - left));
}

}  // namespace taluvar
