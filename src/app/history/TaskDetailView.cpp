#include "app/history/TaskDetailView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/history/StepRow.h"
#include "app/history/TaskDetail.h"
#include "app/history/TimingLegend.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/SecondaryButton.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

// A widget filled with one theme colour, optionally as a rounded rectangle.
class Filled final : public QWidget {
  public:
    Filled(ColorToken color, double radius, KitContext context, QWidget* parent = nullptr)
        : QWidget(parent), m_color(std::move(color)), m_radius(radius), m_context(context) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor c = kit::qcolor(m_color, m_context);
        if (m_radius > 0)
            painter.fillPath(kit::roundedRect(rect(), m_radius), c);
        else
            painter.fillRect(rect(), c);
    }

  private:
    ColorToken m_color;
    double m_radius;
    KitContext m_context;
};

}  // namespace

TaskDetailView::TaskDetailView(HistoryTasks& state, std::function<void(const std::string&)> removeTask,
                               const TaskCalendar& calendar, KitContext context, QWidget* parent)
    : QScrollArea(parent),
      m_state(state),
      m_removeTask(std::move(removeTask)),
      m_calendar(calendar),
      m_context(context) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    showTask(std::nullopt);
}

void TaskDetailView::showRunningTime() {
    if (!m_task || !m_meta || m_task->ended) return;
    m_meta->setText(kit::qstring(TaskDetail::meta(*m_task, TaskDetail::waited(*m_task), m_calendar)));
}

void TaskDetailView::clearParts() {
    m_title = m_meta = m_notes = m_empty = nullptr;
    m_legend = nullptr;
    m_rows.clear();
    m_dividers = 0;
    m_replay = m_copy = m_delete = nullptr;
}

void TaskDetailView::showTask(const std::optional<TaskRecord>& task) {
    // The same task drawn again keeps its place in the scroll.
    int keptScroll = task && m_task && task->id == m_task->id ? verticalScrollBar()->value() : 0;
    m_task = task;
    clearParts();

    auto* page = new Filled(Theme::Palette::surface, 0, m_context);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    if (!task) {
        m_empty =
            new KitLabel(kit::text("No tasks yet"), Theme::Typography::body, Theme::Palette::ink2, m_context);
        m_empty->setAlignment(Qt::AlignCenter);
        column->addWidget(m_empty, 1);
        replacePage(page);
        return;
    }

    const double scale = TaskDetail::scale(*task);
    const double waited = TaskDetail::waited(*task);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    m_title =
        new KitLabel(kit::qstring(task->title), Theme::Typography::title, Theme::Palette::ink, m_context);
    m_title->setWordWrap(true);
    m_meta = new KitLabel(kit::qstring(TaskDetail::meta(*task, waited, m_calendar)),
                          Theme::Typography::caption, Theme::Palette::ink2, m_context);
    m_meta->setWordWrap(true);
    header->addWidget(m_title);
    header->addWidget(m_meta);
    column->addLayout(header);

    if (!task->notes.empty()) {
        std::string joined;
        for (const auto& note : task->notes) joined += (joined.empty() ? "" : " ") + note;
        auto* box = new Filled(Theme::Palette::surfaceSunken, Theme::Radius::card, m_context);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 12, 12, 12);
        m_notes =
            new KitLabel(kit::qstring(joined), Theme::Typography::body, Theme::Palette::ink2, m_context);
        m_notes->setWordWrap(true);
        boxLayout->addWidget(m_notes);
        column->addWidget(box);
    }

    m_legend = new TimingLegend(m_context);
    column->addWidget(m_legend);

    auto* steps = new QVBoxLayout;
    steps->setSpacing(0);
    for (size_t i = 0; i < task->steps.size(); ++i) {
        auto* row = new StepRow(static_cast<int>(i + 1), task->steps[i], scale, m_context);
        m_rows.push_back(row);
        steps->addWidget(row);
        if (i + 1 < task->steps.size()) {
            auto* divider = new Filled(Theme::Palette::hairline, 0, m_context);
            divider->setFixedHeight(1);
            steps->addWidget(divider);
            ++m_dividers;
        }
    }
    column->addLayout(steps);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_replay = new SecondaryButton(kit::text("Replay in Dry-run"), m_context);
    m_copy = new SecondaryButton(kit::text("Copy log"), m_context);
    actions->addWidget(m_replay);
    actions->addWidget(m_copy);
    actions->addStretch(1);
    QObject::connect(m_replay, &QAbstractButton::clicked, this, [this] { replay(); });
    QObject::connect(m_copy, &QAbstractButton::clicked, this, [this] { copyLog(); });
    if (TaskDetail::canDelete(*task)) {
        m_delete = new SecondaryButton(kit::text("Delete"), m_context);
        m_delete->setSymbol(Symbol::trash);
        std::string id = task->id;
        QObject::connect(m_delete, &QAbstractButton::clicked, this, [this, id] {
            if (m_removeTask) m_removeTask(id);
        });
        actions->addWidget(m_delete);
    }
    column->addLayout(actions);
    column->addStretch(1);

    replacePage(page);
    if (keptScroll > 0) verticalScrollBar()->setValue(keptScroll);
}

void TaskDetailView::replacePage(QWidget* page) {
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setWidget(page);
}

void TaskDetailView::replay() {
    if (!m_task) return;
    std::string title = m_task->title;
    m_state.setMode(InputMode::dryRun);
    m_state.ask(title, true);
}

void TaskDetailView::copyLog() {
    if (!m_task) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(kit::qstring(TaskDetail::copyLog(*m_task)));
}

}  // namespace taluvar
