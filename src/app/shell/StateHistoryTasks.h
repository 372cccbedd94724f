#pragma once

#include "app/history/HistoryTasks.h"

namespace taluvar {

class AppState;

// The history window's view of the application state.
class StateHistoryTasks final : public HistoryTasks {
  public:
    explicit StateHistoryTasks(AppState& state) : m_state(state) {}

    [[nodiscard]] const std::vector<TaskRecord>& tasks() const override;
    void deleteTask(const std::string& id) override;
    void clearHistory() override;
    void setMode(InputMode mode) override;
    void ask(const std::string& text, bool fromPopover) override;

  private:
    AppState& m_state;
};

}  // namespace taluvar
