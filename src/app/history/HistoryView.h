#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "app/history/HistoryList.h"
#include "app/history/HistoryTasks.h"
#include "app/history/TaskCalendar.h"
#include "app/kit/KitContext.h"
#include "app/state/MainTimers.h"

class QAbstractButton;
class QLineEdit;
class QListView;
class QMenu;

namespace taluvar {

class HistoryListModel;
class TaskDetailView;

// The history window's content: a sidebar of stored tasks, searchable by
// title and grouped by the day they started, and the shown task's detail.
// Every change to the history goes through the application state; the owner
// calls refresh() whenever the state's tasks change. While it is shown, a
// running task's time goes on counting from the timers.
class HistoryView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int sidebarWidth = 230;
    static constexpr int minimumWidth = 780;
    static constexpr int minimumHeight = 520;

    // How often a running task's time is drawn again.
    static constexpr auto runningTick = std::chrono::milliseconds(250);

    HistoryView(HistoryTasks& state, TaskCalendar calendar, KitContext context, MainTimers timers,
                QWidget* parent = nullptr);
    ~HistoryView() override;

    // Draws the list and the detail again from the state.
    void refresh();

    // Deletes a task and moves the selection off it.
    void removeTask(const std::string& id);
    // The Delete command of the list (Delete key, Edit menu).
    void deleteCommand();
    // Opens the clear-history confirmation.
    void askToClear();
    // The row's context menu; none for a running task, which offers nothing.
    [[nodiscard]] std::unique_ptr<QMenu> contextMenu(const std::string& id);

    [[nodiscard]] const HistoryList& list() const { return m_list; }
    [[nodiscard]] QLineEdit* searchField() const { return m_search; }
    [[nodiscard]] QListView* listView() const { return m_listView; }
    [[nodiscard]] HistoryListModel* listModel() const { return m_model; }
    [[nodiscard]] QAbstractButton* clearButton() const { return m_clear; }
    [[nodiscard]] TaskDetailView* detail() const { return m_detail; }
    // The open confirmation, or none.
    [[nodiscard]] QMessageBox* clearAlert() const { return m_alert; }

    [[nodiscard]] QSize sizeHint() const override { return {minimumWidth, minimumHeight}; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void picked();
    void showSelectionInList();
    // Runs the next tick while the window is shown and a task runs.
    void keepTicking();
    void showRunningTimes();

    HistoryTasks& m_state;
    TaskCalendar m_calendar;
    KitContext m_context;
    HistoryList m_list;
    QLineEdit* m_search;
    QListView* m_listView;
    HistoryListModel* m_model;
    QAbstractButton* m_clear;
    TaskDetailView* m_detail;
    QPointer<QMessageBox> m_alert;
    MainTimers m_timers;
    TimerHandle m_tick;
    bool m_tickDue = false;
    bool m_refreshing = false;
};

}  // namespace taluvar
