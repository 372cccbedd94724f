#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/history/HistoryTasks.h"
#include "app/history/TaskCalendar.h"
#include "app/state/TaskRecord.h"

namespace taluvar {

// What the history window's task list decides, apart from any widget: the
// search, the day groups, the picked task, and what deleting and clearing do
// to the selection. It keeps only the selection, the search text and whether
// the clear confirmation is open; the tasks stay with the application state.
class HistoryList {
  public:
    struct Group {
        std::string name;  // "Today", "Yesterday" or "Earlier", in the interface language
        std::vector<TaskRecord> tasks;
    };

    // One sidebar row.
    struct Row {
        std::string id;
        std::string title;
        std::string startTime;  // the time of day it started
        std::string duration;   // start to end, or to now while running
        Step::Status glyph;
        bool deletable;
        // What accessibility reads for the whole row.
        std::string accessibleText;
    };

    explicit HistoryList(HistoryTasks& state);

    [[nodiscard]] const std::optional<std::string>& selection() const { return m_selection; }
    // The user picked a row (or none).
    void setSelection(std::optional<std::string> id) { m_selection = std::move(id); }
    [[nodiscard]] const std::string& query() const { return m_query; }
    void setQuery(std::string query) { m_query = std::move(query); }
    [[nodiscard]] bool confirmClear() const { return m_confirmClear; }
    // The "Clear history" button opens the confirmation; closing it ends it.
    void setConfirmClear(bool open) { m_confirmClear = open; }

    // The tasks whose title holds the query, ignoring case; all of them for
    // an empty query. The query is not trimmed.
    [[nodiscard]] std::vector<TaskRecord> filtered() const;
    [[nodiscard]] static std::vector<TaskRecord> filtered(const std::vector<TaskRecord>& tasks,
                                                          const std::string& query);
    // Today, Yesterday, Earlier by the day each task started; empty groups left out.
    [[nodiscard]] std::vector<Group> groups(const TaskCalendar& calendar) const;
    [[nodiscard]] static std::vector<Group> groups(const std::vector<TaskRecord>& filtered,
                                                   const TaskCalendar& calendar);

    // The task the detail column shows: the selected one, else the newest
    // finished one, else the newest; none for an empty history. The search
    // does not hide it.
    [[nodiscard]] std::optional<TaskRecord> shownTask() const;
    // Whether any task at all (searched or not) is finished.
    [[nodiscard]] bool showsClearButton() const;

    // Deletes the task and, when it was the selected one, selects the newest
    // finished task left, else the newest task, else none.
    void removeTask(const std::string& id);
    // The list's delete command: nothing without a selection or while the
    // selected task runs; otherwise removeTask, even for an id gone by now.
    void deleteCommand();
    // The confirmed clearing: only running tasks stay, the first one selected.
    void confirmedClear();
    // Each time the window is shown: a selection already made stays.
    void startSelection();

    [[nodiscard]] static Step::Status glyph(const TaskRecord& task);
    [[nodiscard]] static bool deletable(const TaskRecord& task) { return !task.isActive(); }
    [[nodiscard]] static Row row(const TaskRecord& task, const TaskCalendar& calendar);

  private:
    [[nodiscard]] std::optional<std::string> firstFinishedOrFirst() const;

    HistoryTasks& m_state;
    std::optional<std::string> m_selection;
    std::string m_query;
    bool m_confirmClear = false;
};

}  // namespace taluvar
