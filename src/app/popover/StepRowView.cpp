#include "app/popover/StepRowView.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>
#include <mutex>

#include "app/history/StepGlyphStatus.h"
#include "app/kit/KitTheme.h"
#include "app/kit/MotionValue.h"
#include "app/popover/PopoverTexts.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

constexpr double spacing = 8;

// A screen reader hears the step's words as its name and its status and time as its value.
class StepRowAccessible final : public QAccessibleWidget {
  public:
    explicit StepRowAccessible(StepRowView* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return static_cast<StepRowView*>(widget())->accessibleValue();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* stepRowAccessible(const QString&, QObject* object) {
    if (auto* row = qobject_cast<StepRowView*>(object)) return new StepRowAccessible(row);
    return nullptr;
}

}  // namespace

StepRowView::Look StepRowView::look(const Step& step, int64_t countdown) {
    using S = Step::Status;
    Look result;
    result.text = kit::qstring(step.text);
    const bool current = step.status == S::active || step.status == S::waiting;
    result.font = current ? Theme::Typography::headline : Theme::Typography::body;
    result.color =
        step.status == S::todo ? ColorToken(Theme::Palette::ink3) : ColorToken(Theme::Palette::ink);
    if (std::optional<std::string> time = popover::stepTime(step, countdown))
        result.time = kit::qstring(*time);
    result.timeColor =
        step.status == S::waiting ? ColorToken(Theme::Palette::hold) : ColorToken(Theme::Palette::ink3);
    return result;
}

StepRowView::StepRowView(const Step& step, int64_t countdown, double time, KitContext context,
                         QWidget* parent)
    : QWidget(parent), m_context(context), m_time(time), m_enter(new MotionValue(1, this)) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(stepRowAccessible); });
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStep(step, countdown);
}

void StepRowView::setStep(const Step& step, int64_t countdown) {
    // Every change of the task passes every row its step again: only a row
    // whose step changed does any work.
    if (m_countdown && step == m_step && countdown == *m_countdown) return;
    m_countdown = countdown;
    m_step = step;
    m_look = look(step, countdown);
    setAccessibleName(m_look.text);
    m_accessibleValue = kit::qstring(popover::stepAccessibleValue(step));
    update();
}

void StepRowView::setTime(double time) {
    m_time = time;
    if (m_step.status == Step::Status::active) update();
}

void StepRowView::enter() {
    m_enter->jumpTo(0);
    m_enter->animateTo(1, Theme::Motion::soft(*m_context.options));
}

double StepRowView::entered() const {
    return std::clamp(m_enter->value(), 0.0, 1.0);
}

StepGlyph::Look StepRowView::glyph() const {
    return StepGlyph::look(glyphStatus(m_step.status), m_time, false, m_context);
}

QSize StepRowView::sizeHint() const {
    return {200, rowHeight};
}

void StepRowView::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = entered();
    painter.setOpacity(t);
    painter.translate(0, -(1 - t) * rowHeight);

    const double mid = height() / 2.0;
    QRectF glyphFrame(0, mid - StepGlyph::side / 2, StepGlyph::side, StepGlyph::side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::qcolor(Theme::Palette::surfaceSunken(a)));
    painter.drawEllipse(glyphFrame);
    StepGlyph::paint(painter, glyphFrame, glyph());

    double right = width();
    if (m_look.time) {
        QFont font = kit::qfont(Theme::Typography::number);
        QFontMetricsF metrics(font);
        double w = metrics.horizontalAdvance(*m_look.time);
        painter.setFont(font);
        painter.setPen(kit::qcolor(m_look.timeColor, m_context));
        painter.drawText(QRectF(right - w - 1, 0, w + 1, height()), Qt::AlignRight | Qt::AlignVCenter,
                         *m_look.time);
        right -= w + spacing;
    }
    QFont font = kit::qfont(m_look.font);
    double left = StepGlyph::side + spacing;
    QRectF textBox(left, 0, std::max(0.0, right - left), height());
    painter.setFont(font);
    painter.setPen(kit::qcolor(m_look.color, m_context));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(m_look.text, Qt::ElideRight, textBox.width()));
}

}  // namespace taluvar
