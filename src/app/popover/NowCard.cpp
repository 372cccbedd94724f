#include "app/popover/NowCard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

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

}  // namespace

// The steps over the rule that joins their glyphs, one row height apart. It
// places the rows itself: a box layout would measure and move every row at
// each new step, so that a long task's steps cost more and more.
class StepList final : public QWidget {
  public:
    StepList(KitContext context, const std::vector<StepRowView*>& rows) : m_context(context), m_rows(rows) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Places the rows from `first` on, after rows came, went or moved there.
    void place(size_t first) {
        for (size_t i = first; i < m_rows.size(); ++i) {
            StepRowView* row = m_rows[i];
            if (row->parentWidget() != this) row->setParent(this);
            row->setGeometry(0, static_cast<int>(i) * StepRowView::rowHeight, width(),
                             StepRowView::rowHeight);
            row->show();
        }
        setFixedHeight(static_cast<int>(m_rows.size()) * StepRowView::rowHeight);
    }

    [[nodiscard]] QSize sizeHint() const override {
        return {0, static_cast<int>(m_rows.size()) * StepRowView::rowHeight};
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        if (event->oldSize().width() != width()) place(0);
    }

    void paintEvent(QPaintEvent* event) override {
        if (height() <= 16) return;
        // The glyphs' discs are translucent: the rule stops at each of them
        // instead of showing through. Only the rows in the repainted band are
        // looked at, so a long task costs no more to repaint than a short one.
        const QRect band = event->rect();
        const double top = std::max<double>(8, band.top());
        const double bottom = std::min<double>(height() - 8, band.bottom() + 1);
        if (bottom <= top) return;
        // Rows stand in order, each at most one row height above its place while it enters.
        auto first = std::partition_point(m_rows.begin(), m_rows.end(), [&](const StepRowView* row) {
            return row->y() + row->height() < top;
        });
        std::vector<std::pair<double, double>> discs;
        for (auto it = first; it != m_rows.end() && (*it)->y() - (*it)->height() <= bottom; ++it) {
            const StepRowView* row = *it;
            if (row->isHidden()) continue;
            const double discTop =
                row->y() + (row->height() - StepGlyph::side) / 2.0 - (1 - row->entered()) * row->height();
            discs.emplace_back(discTop, discTop + StepGlyph::side);
        }
        std::sort(discs.begin(), discs.end());
        QPainterPath rule;
        double from = top;
        for (const auto& [discTop, discBottom] : discs) {
            if (discTop > from) rule.addRect(QRectF(7.5, from, 1, std::min(discTop, bottom) - from));
            from = std::max(from, discBottom);
            if (from >= bottom) break;
        }
        if (from < bottom) rule.addRect(QRectF(7.5, from, 1, bottom - from));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(rule, kit::qcolor(Theme::Palette::hairlineStrong(*m_context.appearance)));
    }

  private:
    KitContext m_context;
    const std::vector<StepRowView*>& m_rows;
};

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
    m_steps = new StepList(context, m_rows);
    card->addWidget(m_steps);
    stack->addWidget(m_card);

    m_timeline.setInterval(tickMs);
    QObject::connect(&m_timeline, &QTimer::timeout, this, [this] { tick(); });
    refresh();
}

void NowCard::refresh() {
    const TaskRecord* current = m_state.book().current();
    if (!current) {
        m_task = nullptr;
        m_taskID.clear();
        setHidden(true);
        return;
    }
    // Steps that join the task already shown slide in; a new task arrives whole.
    const bool sameTask = m_task && m_taskID == current->id && !isHidden();
    m_task = current;
    m_taskID = current->id;
    m_started = current->started;
    m_ended = current->ended;
    setHidden(false);
    m_title->setText(kit::qstring(m_task->title));
    showSteps(sameTask);
    tick();
}

void NowCard::showSteps(bool animate) {
    std::unordered_map<std::string, StepRowView*> old;
    old.reserve(m_rows.size());
    for (StepRowView* row : m_rows) old.emplace(row->step().id, row);
    const std::vector<StepRowView*> before = std::move(m_rows);
    m_rows.clear();
    m_rows.reserve(m_task->steps.size());
    const double now = m_clock.now();
    for (const Step& step : m_task->steps) {
        StepRowView* row = nullptr;
        if (auto same = old.find(step.id); same != old.end() && same->second) {
            row = same->second;
            same->second = nullptr;
            row->setStep(step, m_state.settings().countdown());
        } else {
            row = new StepRowView(step, m_state.settings().countdown(), now, m_context);
            if (animate) row->enter();
        }
        m_rows.push_back(row);
    }
    for (auto& [id, gone] : old) delete gone;
    // Steps are mostly only added at the end: then the rows before stay where
    // they are, and only the new ones are placed.
    size_t kept = 0;
    while (kept < before.size() && kept < m_rows.size() && before[kept] == m_rows[kept]) ++kept;
    const bool appended =
        kept == before.size() ||
        std::all_of(before.begin() + static_cast<std::ptrdiff_t>(kept), before.end(), [&](StepRowView* r) {
            return std::find(m_rows.begin(), m_rows.end(), r) == m_rows.end();
        });
    m_steps->place(appended ? kept : 0);
    m_steps->setHidden(m_rows.empty());
}

void NowCard::tick() {
    if (!m_task) return;
    const double now = m_clock.now();
    m_elapsed->setText(kit::qstring(popover::elapsed(m_ended.value_or(now) - m_started)));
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
