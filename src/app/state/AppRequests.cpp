// The user's requests, and the tasks and timings the brain reports for them.
#include "app/state/AppState.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"
#include "core/text/Whitespace.h"

namespace taluvar {

namespace {

constexpr auto handsFreeResumeDelay = std::chrono::milliseconds(250);

// A title is shown on one line and a note in a paragraph: a brain that sends
// megabytes gets this much kept, laid out and stored.
constexpr size_t titleLength = 300;
constexpr size_t noteLength = 2000;
constexpr size_t noteCount = 50;

std::vector<std::string> keptNotes(const std::vector<std::string>& notes) {
    std::vector<std::string> kept;
    kept.reserve(std::min(notes.size(), noteCount));
    for (size_t i = 0; i < notes.size() && i < noteCount; ++i)
        kept.push_back(unicode::boundedPrefix(notes[i], noteLength));
    return kept;
}

}  // namespace

void AppState::ask(const std::string& text, bool fromPopover) {
    const std::string request = trimmedWhitespace(text);
    if (request.empty()) return;
    setLastError(std::nullopt, std::nullopt);

    std::optional<std::pair<std::string, ErrorAction>> refused;
    if (std::optional<std::string> key = missingKey()) {
        refused = {*key, ErrorAction::openModels};
    } else if (!screenPermitted()) {
        refused = {L("Noravel needs Screen Recording permission to see your screen."),
                   ErrorAction::grantScreen};
    } else if (effectiveMode() != InputMode::dryRun && !accessibilityPermitted()) {
        refused = {L("Noravel needs Accessibility permission to click and type."),
                   ErrorAction::grantAccessibility};
    }
    if (refused) {
        setLastError(refused->first, refused->second);
        if (m_services.buddy) m_services.buddy->showError(refused->first);
        return;
    }

    if (fromPopover) {
        setDraft("");
        if (onTaskSubmitted) onTaskSubmitted();
    }
    AppSession* session = m_connection->session();
    if (session && m_status.is(ConnectionStatus::Kind::connected)) {
        session->sendText(request);
        return;
    }
    m_pendingText.push_back(request);
    if (m_status.is(ConnectionStatus::Kind::connecting)) return;
    m_connection->connect();
}

void AppState::taskUpdated(const TaskUpdated& update) {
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
        task.mode = std::string(rawValue(effectiveMode()));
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
    emitChanged(Field::tasks);
    saveHistory();
    demoProgress(update);

    if (m_live && m_localLiveActive && ends) {
        std::weak_ptr<bool> alive = m_alive;
        (void)m_timers.after(handsFreeResumeDelay, [this, alive] {
            if (alive.expired() || !m_live || !m_localLiveActive || current()) return;
            setLiveDetail(L("Hands-free · listening"));
            if (m_services.buddy) m_services.buddy->set(BuddyState::listening, std::nullopt);
        });
    }
}

void AppState::dropOldestFinishedTasks() {
    // The list in memory keeps what the history file keeps, and every running task.
    for (auto it = m_tasks.end(); m_tasks.size() > HistoryStore::maxRecords && it != m_tasks.begin();) {
        --it;
        if (!it->isActive()) it = m_tasks.erase(it);
    }
}

void AppState::confirmationStarted(const std::string& cmdID) {
    m_confirmStarted[cmdID] = m_services.now();
}

void AppState::commandDone(const WireCommand& command, const ExecOutcome& outcome) {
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
    // Written with the next task update or timing report.
    emitChanged(Field::tasks);
}

void AppState::clock(const ClockReport& report) {
    for (TaskRecord& task : m_tasks) {
        for (Step& step : task.steps) {
            if (step.id != report.cmd_id) continue;
            step.see = report.obs;
            step.send = report.net;
            step.think = report.inf;
            step.act = report.disp;
            step.app = report.app;
            step.check = report.fb;
            emitChanged(Field::tasks);
            saveHistory();
            return;
        }
    }
}

std::optional<TaskRecord> AppState::current() const {
    for (const TaskRecord& task : m_tasks)
        if (task.isActive()) return task;
    return std::nullopt;
}

std::vector<TaskRecord> AppState::recent() const {
    std::vector<TaskRecord> out;
    for (const TaskRecord& task : m_tasks) {
        if (task.isActive()) continue;
        out.push_back(task);
        if (out.size() == 3) break;
    }
    return out;
}

void AppState::deleteTask(const std::string& id) {
    std::erase_if(m_tasks, [&](const TaskRecord& t) { return t.id == id; });
    emitChanged(Field::tasks);
    saveHistory();
}

void AppState::clearHistory() {
    std::erase_if(m_tasks, [](const TaskRecord& t) { return !t.isActive(); });
    emitChanged(Field::tasks);
    saveHistory();
}

void AppState::showSample(ConnectionStatus status, BuddyState label, std::vector<TaskRecord> tasks) {
    setStatus(std::move(status));
    setLabel(label);
    setTasks(std::move(tasks));
}

}  // namespace taluvar
