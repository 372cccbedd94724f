#include "app/state/TaskBook.h"

#include <algorithm>

#include "core/text/Unicode.h"

namespace taluvar {

namespace {

std::vector<std::string> keptNotes(const std::vector<std::string>& notes) {
    std::vector<std::string> kept;
    kept.reserve(std::min(notes.size(), TaskBook::noteCount));
    for (size_t i = 0; i < notes.size() && i < TaskBook::noteCount; ++i)
        kept.push_back(unicode::boundedPrefix(notes[i], TaskBook::noteLength));
    return kept;
}

}  // namespace

TaskBook::TaskBook(Services services)
    : m_services(std::move(services)),
      m_history(m_services.historyFile, m_services.log, m_services.persistHistory) {}

void TaskBook::loadHistory() {
    HistoryStore::Loaded loaded = m_history.load();
    m_tasks = std::move(loaded.tasks);
    // The file's last write is the last time a task in it was known to be alive.
    const double lastAlive = loaded.lastWritten.value_or(m_services.now());
    bool stopped = false;
    for (TaskRecord& task : m_tasks) {
        if (!task.isActive()) continue;
        task.state = "stopped";
        if (!task.ended) task.ended = std::max(task.started, lastAlive);
        stopped = true;
    }
    if (stopped && m_services.log) m_services.log("tasks left running by the last run are marked stopped");
}

void TaskBook::changed() {
    if (m_services.onChanged) m_services.onChanged();
}

void TaskBook::saveHistory() {
    (void)m_history.save(m_tasks);
}

const TaskRecord* TaskBook::current() const {
    for (const TaskRecord& task : m_tasks)
        if (task.isActive()) return &task;
    return nullptr;
}

std::vector<TaskRecord> TaskBook::recent() const {
    std::vector<TaskRecord> out;
    for (const TaskRecord& task : m_tasks) {
        if (task.isActive()) continue;
        out.push_back(task);
        if (out.size() == 3) break;
    }
    return out;
}

void TaskBook::taskUpdated(const TaskUpdated& update, InputMode mode) {
    const double now = m_services.now();
    const bool ends = TaskRecord::endsTask(update.state);
    auto it = std::find_if(m_tasks.begin(), m_tasks.end(),
                           [&](const TaskRecord& t) { return t.id == update.task_id; });
    if (it == m_tasks.end()) {
        TaskRecord task;
        task.id = update.task_id;
        task.title = unicode::boundedPrefix(update.title, titleLength);
        task.state = update.state;
        task.started = now;
        // A task first heard of when it has already ended ends now, not never.
        if (ends) task.ended = now;
        task.mode = std::string(rawValue(mode));
        if (update.notes) task.notes = keptNotes(*update.notes);
        m_tasks.insert(m_tasks.begin(), std::move(task));
        dropOldestFinishedTasks();
    } else {
        it->state = update.state;
        it->title = unicode::boundedPrefix(update.title, titleLength);
        if (update.notes) it->notes = keptNotes(*update.notes);
        if (ends && !it->ended) it->ended = now;
        // Running again: the old end would leave the steps still to come outside the task's time.
        if (it->isActive()) it->ended.reset();
    }
    changed();
    saveHistory();
}

void TaskBook::dropOldestFinishedTasks() {
    // The list in memory keeps what the history file keeps, and every running task.
    for (auto it = m_tasks.end(); m_tasks.size() > HistoryStore::maxRecords && it != m_tasks.begin();) {
        --it;
        if (!it->isActive()) it = m_tasks.erase(it);
    }
}

void TaskBook::confirmationStarted(const std::string& cmdID) {
    m_confirmStarted[cmdID] = m_services.now();
}

void TaskBook::commandDone(const WireCommand& command, const ExecOutcome& outcome) {
    auto task =
        std::find_if(m_tasks.begin(), m_tasks.end(), [](const TaskRecord& t) { return t.isActive(); });
    if (task == m_tasks.end()) return;
    Step step;
    step.id = command.cmd_id;
    step.line = command.line;
    step.text = Step::words(command.line);
    step.status = outcome.ok ? Step::Status::done : Step::Status::failed;
    step.ok = outcome.ok;
    step.via = std::string(rawValue(outcome.via));
    if (auto started = m_confirmStarted.find(command.cmd_id); started != m_confirmStarted.end()) {
        step.waitedMs = (m_services.now() - started->second) * 1000.0;
        m_confirmStarted.erase(started);
    }
    auto same =
        std::find_if(task->steps.begin(), task->steps.end(), [&](const Step& s) { return s.id == step.id; });
    if (same != task->steps.end()) {
        *same = std::move(step);
    } else {
        task->steps.push_back(std::move(step));
    }
    changed();
}

void TaskBook::clock(const ClockReport& report) {
    for (TaskRecord& task : m_tasks) {
        for (Step& step : task.steps) {
            if (step.id != report.cmd_id) continue;
            step.see = report.obs;
            step.send = report.net;
            step.think = report.inf;
            step.act = report.disp;
            step.app = report.app;
            step.check = report.fb;
            changed();
            saveHistory();
            return;
        }
    }
}

void TaskBook::stopActiveTasks(double endedAt) {
    bool stopped = false;
    for (TaskRecord& task : m_tasks) {
        if (!task.isActive()) continue;
        task.state = "stopped";
        if (!task.ended) task.ended = endedAt;
        stopped = true;
    }
    if (!stopped) return;
    changed();
    saveHistory();
}

void TaskBook::deleteTask(const std::string& id) {
    std::erase_if(m_tasks, [&](const TaskRecord& t) { return t.id == id; });
    changed();
    saveHistory();
}

void TaskBook::clearHistory() {
    std::erase_if(m_tasks, [](const TaskRecord& t) { return !t.isActive(); });
    changed();
    saveHistory();
}

void TaskBook::showSample(std::vector<TaskRecord> tasks) {
    m_tasks = std::move(tasks);
    changed();
}

}  // namespace taluvar
