#include "app/popover/NowCard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/SectionHeader.h"
#include "app/kit/StepGlyph.h"
#include "app/popover/PopoverTexts.h"
#include "app/popover/StepRowView.h"
#include "app/state/AppState.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

constexpr double stopHeight = 22;
constexpr double stopSquare = 7;

// A red square and "Stop" on a bordered capsule.
class StopButton final : public QAbstractButton {
  public:
    explicit StopButton(KitContext context) : m_context(context) {
        setText(kit::text("Stop"));
        setAccessibleName(kit::text("Stop task"));
        setFont(kit::qfont(Theme::Typography::label));
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override {
        double width = 7 + stopSquare + 4 + QFontMetricsF(font()).horizontalAdvance(text()) + 7;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(stopHeight)};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const AppearanceSource& a = *m_context.appearance;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1);
        QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath capsule = kit::roundedRect(box, box.height() / 2);
        painter.fillPath(capsule, kit::qcolor(Theme::Palette::surface(a)));
        painter.setPen(
            QPen(kit::qcolor((hasFocus() ? Theme::Palette::canopy(a) : Theme::Palette::hairlineStrong(a))),
                 hasFocus() ? 1.5 : 0.5));
        painter.drawPath(capsule);
        QRectF square(7, (height() - stopSquare) / 2, stopSquare, stopSquare);
        painter.fillPath(kit::roundedRect(square, 1.5), kit::qcolor(Theme::Palette::cutaway(a)));
        painter.setFont(font());
        painter.setPen(kit::qcolor(Theme::Palette::ink(a)));
        painter.drawText(QRectF(square.right() + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }

  private:
    KitContext m_context;
};

// The steps over the rule that joins their glyphs.
class StepList final : public QWidget {
  public:
    explicit StepList(KitContext context) : m_context(context) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        if (height() <= 16) return;
        // The glyphs' discs are translucent: the rule stops at each of them
        // instead of showing through.
        QPainterPath rule;
        rule.addRect(QRectF(7.5, 8, 1, height() - 16));
        for (const StepRowView* row : findChildren<StepRowView*>(Qt::FindDirectChildrenOnly)) {
            if (row->isHidden()) continue;
            QPainterPath disc;
            const double top =
                row->y() + (row->height() - StepGlyph::side) / 2 - (1 - row->entered()) * row->height();
            disc.addEllipse(QRectF(0, top, StepGlyph::side, StepGlyph::side));
            rule = rule.subtracted(disc);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(rule, kit::qcolor(Theme::Palette::hairlineStrong(*m_context.appearance)));
    }

  private:
    KitContext m_context;
};

}  // namespace

NowCard::NowCard(AppState& state, const PopoverClock& clock, KitContext context, QWidget* parent)
    : QWidget(parent), m_state(state), m_clock(clock), m_context(context) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(8);
    stack->addWidget(new SectionHeader("Now", nullptr, context));

    m_card = new QWidget;
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(10, 10, 10, 10);
    card->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 8);
    titleRow->setSpacing(8);
    m_title = new KitLabel(QString(), Theme::Typography::headline, Theme::Palette::ink, context);
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    m_elapsed = new KitLabel(QString(), Theme::Typography::number, Theme::Palette::ink2, context);
    titleRow->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    m_stop = new StopButton(context);
    QObject::connect(m_stop, &QAbstractButton::clicked, this, [this] { m_state.stop(); });
    titleRow->addWidget(m_stop, 0, Qt::AlignVCenter);
    card->addLayout(titleRow);
    m_steps = new StepList(context);
    m_stepRows = new QVBoxLayout(m_steps);
    m_stepRows->setContentsMargins(0, 0, 0, 0);
    m_stepRows->setSpacing(0);
    card->addWidget(m_steps);
    stack->addWidget(m_card);

    m_timeline.setInterval(tickMs);
    QObject::connect(&m_timeline, &QTimer::timeout, this, [this] { tick(); });
    refresh();
}

void NowCard::refresh() {
    std::optional<TaskRecord> current = m_state.current();
    if (!current) {
        m_task.reset();
        setHidden(true);
        return;
    }
    // Steps that join the task already shown slide in; a new task arrives whole.
    const bool sameTask = m_task && m_task->id == current->id && !isHidden();
    m_task = std::move(current);
    setHidden(false);
    m_title->setText(kit::qstring(m_task->title));
    showSteps(sameTask);
    tick();
}

void NowCard::showSteps(bool animate) {
    std::vector<StepRowView*> kept;
    std::vector<StepRowView*> old = std::move(m_rows);
    m_rows.clear();
    const double now = m_clock.now();
    for (const Step& step : m_task->steps) {
        auto same = std::find_if(old.begin(), old.end(),
                                 [&](StepRowView* r) { return r && r->step().id == step.id; });
        StepRowView* row = nullptr;
        if (same != old.end()) {
            row = *same;
            *same = nullptr;
            row->setStep(step, m_state.countdown());
        } else {
            row = new StepRowView(step, m_state.countdown(), now, m_context);
            if (animate) row->enter();
        }
        m_rows.push_back(row);
    }
    for (StepRowView* gone : old) delete gone;
    for (StepRowView* row : m_rows) {
        m_stepRows->removeWidget(row);
        m_stepRows->addWidget(row);
    }
    m_steps->setHidden(m_rows.empty());
}

void NowCard::tick() {
    if (!m_task) return;
    const double now = m_clock.now();
    m_elapsed->setText(kit::qstring(popover::elapsed(m_task->ended.value_or(now) - m_task->started)));
    for (StepRowView* row : m_rows) row->setTime(now);
}

void NowCard::showEvent(QShowEvent*) {
    m_timeline.start();
}

void NowCard::hideEvent(QHideEvent*) {
    m_timeline.stop();
}

void NowCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(kit::roundedRect(QRectF(m_card->geometry()), 10),
                     kit::qcolor(Theme::Palette::surfaceSunken(*m_context.appearance)));
}

}  // namespace taluvar
