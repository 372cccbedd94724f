#pragma once

#include <string>
#include <vector>

#include "app/history/HistoryTasks.h"

namespace taluvar {

// Tasks held in memory alone, for showing the history window with given
// tasks (the screenshot mode): deleting and clearing change only the list,
// and no request is sent anywhere.
class SampleHistory final : public HistoryTasks {
  public:
    explicit SampleHistory(std::vector<TaskRecord> tasks) : m_tasks(std::move(tasks)) {}

    [[nodiscard]] const std::vector<TaskRecord>& tasks() const override { return m_tasks; }
    void deleteTask(const std::string& id) override;
    void clearHistory() override;
    void setMode(InputMode) override {}
    void ask(const std::string&, bool) override {}

  private:
    std::vector<TaskRecord> m_tasks;
};

}  // namespace taluvar
