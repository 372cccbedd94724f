#include "app/shell/StateHistoryTasks.h"

#include "app/state/AppState.h"

namespace taluvar {

const std::vector<TaskRecord>& StateHistoryTasks::tasks() const {
    return m_state.book().tasks();
}

void StateHistoryTasks::deleteTask(const std::string& id) {
    m_state.book().deleteTask(id);
}

void StateHistoryTasks::clearHistory() {
    m_state.book().clearHistory();
}

void StateHistoryTasks::setMode(InputMode mode) {
    m_state.settings().setMode(mode);
}

void StateHistoryTasks::ask(const std::string& text, bool fromPopover) {
    m_state.ask(text, fromPopover);
}

}  // namespace taluvar
