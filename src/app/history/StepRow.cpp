#include "app/history/StepRow.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/history/Hatch.h"
#include "app/history/TaskDetail.h"
#include "app/kit/KitTheme.h"
#include "app/kit/Symbol.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {
constexpr double markFontSize = 9;
constexpr double textGap = 2;

double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}
}  // namespace

StepRow::StepRow(int number, Step step, double scale, KitContext context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_number(number),
      m_step(std::move(step)),
      m_scale(scale),
      m_numberFont(kit::qfont(Theme::Typography::number)),
      m_lineFont(kit::qfont(Theme::Typography::mono)),
      m_textFont(kit::qfont(Theme::Typography::caption)),
      m_waitedFont(kit::systemFont(9.5, FontWeight::regular)),
      m_totalFont(kit::qfont(Theme::Typography::numberStrong)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(kit::qstring(TaskDetail::accessibilityLabel(number, m_step)));
}

double StepRow::timingHeight() const {
    double h = TaskDetail::barHeight;
    if (TaskDetail::waitedLine(m_step)) h += textGap + lineHeight(m_waitedFont);
    return h;
}

double StepRow::contentHeight() const {
    double text = lineHeight(m_lineFont) + textGap + lineHeight(m_textFont);
    return std::max({lineHeight(m_numberFont), text, markFontSize, timingHeight(), lineHeight(m_totalFont)});
}

double StepRow::fixedWidth() const {
    double mark = kit::symbolSize(m_step.ok ? Symbol::checkmark : Symbol::xmark, markFontSize).width();
    return numberWidth + mark + TaskDetail::barWidth + totalWidth + 5 * spacing;
}

QSize StepRow::sizeHint() const {
    double width = fixedWidth() + 2 * textMinimumWidth;
    return {static_cast<int>(std::ceil(width)),
            static_cast<int>(std::ceil(contentHeight() + 2 * verticalPadding))};
}

QSize StepRow::minimumSizeHint() const {
    return {static_cast<int>(std::ceil(fixedWidth() + textMinimumWidth)), sizeHint().height()};
}

StepRow::Layout StepRow::layout() const {
    double mid = height() / 2.0;
    auto centred = [mid](double x, double w, double h) { return QRectF(x, mid - h / 2, w, h); };
    double markWidth = kit::symbolSize(m_step.ok ? Symbol::checkmark : Symbol::xmark, markFontSize).width();
    // The text column and the space after the bar share what is left.
    double free = std::max(0.0, width() - fixedWidth());
    double textWidth = std::max(textMinimumWidth, free / 2);

    Layout l;
    double x = 0;
    l.number = centred(x, numberWidth, lineHeight(m_numberFont));
    x += numberWidth + spacing;
    l.text = centred(x, textWidth, lineHeight(m_lineFont) + textGap + lineHeight(m_textFont));
    x += textWidth + spacing;
    l.mark = centred(x, markWidth, markFontSize);
    x += markWidth + spacing;
    l.timing = centred(x, TaskDetail::barWidth, timingHeight());
    l.bar = QRectF(l.timing.left(), l.timing.top(), TaskDetail::barWidth, TaskDetail::barHeight);
    if (TaskDetail::waitedLine(m_step))
        l.waited =
            QRectF(l.timing.left(), l.bar.bottom() + textGap, TaskDetail::barWidth, lineHeight(m_waitedFont));
    double totalLeft = std::max(x + TaskDetail::barWidth + spacing, width() - totalWidth);
    l.total = centred(totalLeft, totalWidth, lineHeight(m_totalFont));
    return l;
}

QString StepRow::timingTooltip() const {
    return kit::qstring(TaskDetail::tooltip(m_step));
}

void StepRow::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    Layout l = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setFont(m_numberFont);
    painter.setPen(kit::qcolor(Theme::Palette::ink3(a)));
    painter.drawText(l.number, Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_number));

    QRectF lineBox(l.text.left(), l.text.top(), l.text.width(), lineHeight(m_lineFont));
    QRectF textBox(l.text.left(), lineBox.bottom() + textGap, l.text.width(), lineHeight(m_textFont));
    painter.setFont(m_lineFont);
    painter.setPen(kit::qcolor(Theme::Palette::ink(a)));
    painter.drawText(
        lineBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(m_lineFont).elidedText(kit::qstring(m_step.line), Qt::ElideRight, lineBox.width()));
    painter.setFont(m_textFont);
    painter.setPen(kit::qcolor(Theme::Palette::ink3(a)));
    painter.drawText(
        textBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(m_textFont).elidedText(kit::qstring(m_step.text), Qt::ElideRight, textBox.width()));

    kit::drawSymbol(painter, m_step.ok ? Symbol::checkmark : Symbol::xmark, l.mark.center(), markFontSize,
                    FontWeight::semibold,
                    kit::qcolor(m_step.ok ? Theme::Palette::canopy(a) : Theme::Palette::cutaway(a)));

    painter.save();
    painter.setClipRect(l.bar);
    for (const auto& segment : TaskDetail::segments(m_step, m_scale)) {
        QRectF box(l.bar.left() + segment.x, l.bar.top(), segment.width, l.bar.height());
        QPainterPath shape = kit::roundedRect(box, 2);
        if (segment.hatched) {
            painter.save();
            painter.setClipPath(shape, Qt::IntersectClip);
            Hatch::paint(painter, box, m_context);
            painter.restore();
        } else {
            painter.fillPath(shape, kit::qcolor(TaskDetail::clockColors()[segment.clock], m_context));
        }
    }
    painter.restore();

    if (auto waited = TaskDetail::waitedLine(m_step)) {
        painter.setFont(m_waitedFont);
        painter.setPen(kit::qcolor(Theme::Palette::hold(a)));
        painter.drawText(l.waited, Qt::AlignLeft | Qt::AlignVCenter, kit::qstring(*waited));
    }

    painter.setFont(m_totalFont);
    painter.setPen(kit::qcolor(Theme::Palette::ink(a)));
    painter.drawText(l.total, Qt::AlignRight | Qt::AlignVCenter, kit::qstring(TaskDetail::total(m_step)));
}

bool StepRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (layout().timing.contains(help->pos()))
            QToolTip::showText(help->globalPos(), timingTooltip(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace taluvar
