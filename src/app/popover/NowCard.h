#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/KitContext.h"
#include "app/popover/PopoverClock.h"
#include "app/state/TaskRecord.h"

class QAbstractButton;

namespace taluvar {

class AppState;
class KitLabel;
class StepList;
class StepRowView;

// The running task: its title, running time and Stop button over one row
// per step. While shown it redraws four times a second from the task as it
// was at the last change of the state, so the time runs and the active step
// pulses. It reads the task book's own record, which holds until the next
// change of the tasks, and refresh() follows every change.
class NowCard : public QWidget {
    Q_OBJECT

  public:
    static constexpr int tickMs = 250;

    NowCard(AppState& state, const PopoverClock& clock, KitContext context, QWidget* parent = nullptr);

    // Takes the state's running task again, and hides the card without one.
    void refresh();
    // One redraw of the timeline: the running time and the pulse.
    void tick();

    [[nodiscard]] bool ticking() const { return m_timeline.isActive(); }
    // The book's running task as last shown; none while hidden.
    [[nodiscard]] const TaskRecord* task() const { return m_task; }
    [[nodiscard]] KitLabel* title() const { return m_title; }
    [[nodiscard]] KitLabel* runningTime() const { return m_elapsed; }
    [[nodiscard]] QAbstractButton* stopButton() const { return m_stop; }
    [[nodiscard]] const std::vector<StepRowView*>& rows() const { return m_rows; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void showSteps(bool animate);

    AppState& m_state;
    const PopoverClock& m_clock;
    KitContext m_context;
    QWidget* m_card;
    KitLabel* m_title;
    KitLabel* m_elapsed;
    QAbstractButton* m_stop;
    StepList* m_steps;
    std::vector<StepRowView*> m_rows;
    const TaskRecord* m_task = nullptr;
    // Of the task shown, what stays true after the book has changed.
    std::string m_taskID;
    double m_started = 0;
    std::optional<double> m_ended;
    QTimer m_timeline;
};

}  // namespace taluvar
