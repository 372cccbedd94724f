#include "app/history/HistoryList.h"

#include <QString>

#include "app/kit/FormatDuration.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

HistoryList::HistoryList(HistoryTasks& state) : m_state(state) {}

std::vector<TaskRecord> HistoryList::filtered() const {
    return filtered(m_state.tasks(), m_query);
}

std::vector<TaskRecord> HistoryList::filtered(const std::vector<TaskRecord>& tasks,
                                              const std::string& query) {
    if (query.empty()) return tasks;
    QString needle = QString::fromStdString(query);
    std::vector<TaskRecord> result;
    for (const auto& task : tasks)
        if (QString::fromStdString(task.title).contains(needle, Qt::CaseInsensitive)) result.push_back(task);
    return result;
}

std::vector<HistoryList::Group> HistoryList::groups(const TaskCalendar& calendar) const {
    return groups(filtered(), calendar);
}

std::vector<HistoryList::Group> HistoryList::groups(const std::vector<TaskRecord>& filtered,
                                                    const TaskCalendar& calendar) {
    std::vector<TaskRecord> today, yesterday, earlier;
    for (const auto& task : filtered) {
        switch (calendar.day(task.started)) {
            case TaskCalendar::Day::today:
                today.push_back(task);
                break;
            case TaskCalendar::Day::yesterday:
                yesterday.push_back(task);
                break;
            case TaskCalendar::Day::earlier:
                earlier.push_back(task);
                break;
        }
    }
    std::vector<Group> result;
    if (!today.empty()) result.push_back({L("Today"), std::move(today)});
    if (!yesterday.empty()) result.push_back({L("Yesterday"), std::move(yesterday)});
    if (!earlier.empty()) result.push_back({L("Earlier"), std::move(earlier)});
    return result;
}

std::optional<TaskRecord> HistoryList::shownTask() const {
    const auto& tasks = m_state.tasks();
    if (m_selection)
        for (const auto& task : tasks)
            if (task.id == *m_selection) return task;
    for (const auto& task : tasks)
        if (!task.isActive()) return task;
    if (!tasks.empty()) return tasks.front();
    return std::nullopt;
}

bool HistoryList::showsClearButton() const {
    for (const auto& task : m_state.tasks())
        if (!task.isActive()) return true;
    return false;
}

std::optional<std::string> HistoryList::firstFinishedOrFirst() const {
    const auto& tasks = m_state.tasks();
    for (const auto& task : tasks)
        if (!task.isActive()) return task.id;
    if (!tasks.empty()) return tasks.front().id;
    return std::nullopt;
}

void HistoryList::removeTask(const std::string& id) {
    m_state.deleteTask(id);
    if (m_selection == id) m_selection = firstFinishedOrFirst();
}

void HistoryList::deleteCommand() {
    if (!m_selection) return;
    std::string id = *m_selection;
    for (const auto& task : m_state.tasks())
        if (task.id == id && task.isActive()) return;
    removeTask(id);
}

void HistoryList::confirmedClear() {
    m_state.clearHistory();
    const auto& tasks = m_state.tasks();
    m_selection = tasks.empty() ? std::nullopt : std::optional<std::string>(tasks.front().id);
}

void HistoryList::startSelection() {
    if (m_selection) return;
    m_selection = firstFinishedOrFirst();
}

Step::Status HistoryList::glyph(const TaskRecord& task) {
    if (task.state == "active") return Step::Status::active;
    if (task.state == "done") return Step::Status::done;
    return Step::Status::failed;
}

HistoryList::Row HistoryList::row(const TaskRecord& task, const TaskCalendar& calendar) {
    Row result;
    result.id = task.id;
    result.title = task.title;
    result.startTime = calendar.shortTime(task.started);
    result.duration = formatDuration(calendar.duration(task));
    result.glyph = glyph(task);
    result.deletable = deletable(task);
    result.accessibleText = result.title + ", " + result.startTime + ", " + result.duration;
    return result;
}

}  // namespace taluvar
