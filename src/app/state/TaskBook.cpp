#include "app/state/TaskBook.h"

#include <algorithm>
#include <utility>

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

// The history rows read before the window shows: the popover's recent ones.
constexpr size_t historyReadFirst = 3;

// A task still "active" in the file was cut off by a crash or a quit: the
// file's last write is the last time it was known to be alive.
bool stopTasksLeftRunning(HistoryStore::Loaded& loaded, double now) {
    const double lastAlive = loaded.lastWritten.value_or(now);
    bool stopped = false;
    for (TaskRecord& task : loaded.tasks) {
        if (!task.isActive()) continue;
        task.state = "stopped";
        if (!task.ended) task.ended = std::max(task.started, lastAlive);
        stopped = true;
    }
    return stopped;
}

}  // namespace

TaskBook::TaskBook(Services services)
    : m_services(std::move(services)),
      m_history(m_services.historyFile, m_services.log, m_services.persistHistory) {}

void TaskBook::loadHistory() {
    const bool inTwo = m_services.background && m_services.mainThread;
    std::optional<HistoryStore::Loaded> first;
    if (inTwo) first = m_history.loadFirst(historyReadFirst);
    HistoryStore::Loaded loaded = first ? std::move(*first) : m_history.load();
    if (stopTasksLeftRunning(loaded, m_services.now()) && m_services.log)
        m_services.log("tasks left running by the last run are marked stopped");
    m_tasks = std::move(loaded.tasks);
    if (!first) return;
    m_historyReading = true;
    for (const TaskRecord& task : m_tasks) m_historyShownFirst.push_back(task.id);
    auto store = std::make_shared<HistoryStore>(m_history);
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<MainThreadDispatcher> main = m_services.mainThread;
    m_services.background([this, alive, main, store] {
        auto whole = std::make_shared<HistoryStore::Loaded>(store->load());
        std::shared_ptr<MainThreadDispatcher> m = main.lock();
        if (!m) return;
        m->post([this, alive, store, whole] {
            if (alive.expired() || !m_historyReading) return;
            // A file that turned out unreadable was moved aside: the store keeps from writing over it.
            m_history = *store;
            historyRead(std::move(*whole));
        });
    });
}

void TaskBook::finishLoadingHistory() {
    if (m_historyReading) historyRead(m_history.load());
}

void TaskBook::historyRead(HistoryStore::Loaded whole) {
    m_historyReading = false;
    const std::vector<std::string> shownFirst = std::exchange(m_historyShownFirst, {});
    auto wasShown = [&shownFirst](const TaskRecord& t) {
        return std::find(shownFirst.begin(), shownFirst.end(), t.id) != shownFirst.end();
    };
    if (whole.movedAside) {
        // As a whole the file does not decode: a start with an empty history,
        // apart from what this run has added.
        std::erase_if(m_tasks, wasShown);
    } else if (!m_historyRestCleared) {
        (void)stopTasksLeftRunning(whole, m_services.now());
        for (size_t i = shownFirst.size(); i < whole.tasks.size(); ++i) {
            TaskRecord& task = whole.tasks[i];
            auto same = [&task](const TaskRecord& t) { return t.id == task.id; };
            if (std::none_of(m_tasks.begin(), m_tasks.end(), same)) m_tasks.push_back(std::move(task));
        }
        dropOldestFinishedTasks();
    }
    changed();
    if (std::exchange(m_historySaveWaiting, false)) saveHistory();
}

void TaskBook::changed() {
    if (m_services.onChanged) m_services.onChanged();
}

void TaskBook::saveHistory() {
    if (m_historyReading) {
        m_historySaveWaiting = true;
        return;
    }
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
    if (m_historyReading) m_historyRestCleared = true;
    changed();
    saveHistory();
}

void TaskBook::showSample(std::vector<TaskRecord> tasks) {
    m_tasks = std::move(tasks);
    changed();
}

}  // namespace taluvar
