#pragma once

#include <QScrollArea>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/history/HistoryTasks.h"
#include "app/history/TaskCalendar.h"
#include "app/kit/KitContext.h"
#include "app/state/TaskRecord.h"

namespace taluvar {

class KitLabel;
class SecondaryButton;
class StepRow;
class TimingLegend;

// The history window's detail column for one task: title and summary line,
// notes, the legend of the timing clocks, one row per step, and the actions
// Replay in Dry-run, Copy log and (for a finished task) Delete.
class TaskDetailView : public QScrollArea {
    Q_OBJECT

  public:
    // `removeTask` is the window's own, so that the selection moves with it.
    TaskDetailView(HistoryTasks& state, std::function<void(const std::string&)> removeTask,
                   const TaskCalendar& calendar, KitContext context, QWidget* parent = nullptr);

    // Draws the pane again for the task, or the empty text for none.
    void showTask(const std::optional<TaskRecord>& task);
    // The summary line again, for the time of a running task.
    void showRunningTime();
    [[nodiscard]] const std::optional<TaskRecord>& task() const { return m_task; }

    // Sets the dry-run mode for good and sends the title again as a request.
    void replay();
    // Puts the step log on the clipboard in place of what was there.
    void copyLog();

    // The parts as shown, for the window and its tests; none when not shown.
    [[nodiscard]] KitLabel* titleLabel() const { return m_title; }
    [[nodiscard]] KitLabel* metaLabel() const { return m_meta; }
    [[nodiscard]] KitLabel* notesLabel() const { return m_notes; }
    [[nodiscard]] KitLabel* emptyLabel() const { return m_empty; }
    [[nodiscard]] TimingLegend* legend() const { return m_legend; }
    [[nodiscard]] const std::vector<StepRow*>& stepRows() const { return m_rows; }
    [[nodiscard]] int dividerCount() const { return m_dividers; }
    [[nodiscard]] SecondaryButton* replayButton() const { return m_replay; }
    [[nodiscard]] SecondaryButton* copyButton() const { return m_copy; }
    [[nodiscard]] SecondaryButton* deleteButton() const { return m_delete; }

  private:
    void clearParts();
    // The old page may hold the button whose click redraws the pane: it goes
    // once that click is handled.
    void replacePage(QWidget* page);

    HistoryTasks& m_state;
    std::function<void(const std::string&)> m_removeTask;
    const TaskCalendar& m_calendar;
    KitContext m_context;
    std::optional<TaskRecord> m_task;

    KitLabel* m_title = nullptr;
    KitLabel* m_meta = nullptr;
    KitLabel* m_notes = nullptr;
    KitLabel* m_empty = nullptr;
    TimingLegend* m_legend = nullptr;
    std::vector<StepRow*> m_rows;
    int m_dividers = 0;
    SecondaryButton* m_replay = nullptr;
    SecondaryButton* m_copy = nullptr;
    SecondaryButton* m_delete = nullptr;
};

}  // namespace taluvar
