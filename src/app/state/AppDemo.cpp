// The onboarding dry run: one fixed request in dry-run mode, followed to its end.
#include "app/state/AppState.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

void AppState::runDemo() {
    if (std::optional<std::string> key = missingKey()) {
        setDemo(DemoState::failed(*key + " " + L("Or go back and pick the Demo model.")));
        return;
    }
    setDemo(DemoState::running());
    m_demoSaid.clear();
    m_demoTaskID.reset();
    m_forcedMode = InputMode::dryRun;
    m_pendingText = {
        L("Find the most obvious button on screen and say what it does. Dry run: do not change anything.")};
    m_connection->connect();
}

void AppState::demoProgress(const TaskUpdated& update) {
    if (!m_demo.is(DemoState::Kind::running)) return;
    if (m_demoTaskID && *m_demoTaskID != update.task_id) return;
    if (!m_demoTaskID) m_demoTaskID = update.task_id;
    if (!TaskRecord::endsTask(update.state)) return;
    int64_t planned = 0;
    for (const TaskRecord& task : m_book.tasks()) {
        if (task.id != update.task_id) continue;
        planned = static_cast<int64_t>(task.steps.size());
        break;
    }
    if (update.state == "done") {
        setDemo(DemoState::done(planned, m_demoSaid));
    } else {
        const bool noted = update.notes && !update.notes->empty();
        setDemo(
            DemoState::failed(noted ? update.notes->back() : L("The dry run stopped before it finished.")));
    }
    // The next session runs in the user's own mode.
    m_forcedMode.reset();
    m_connection->connect();
}

}  // namespace taluvar
