#include "app/history/SampleHistory.h"

#include <algorithm>

namespace taluvar {

void SampleHistory::deleteTask(const std::string& id) {
    std::erase_if(m_tasks, [&id](const TaskRecord& task) { return task.id == id; });
}

void SampleHistory::clearHistory() {
    std::erase_if(m_tasks, [](const TaskRecord& task) { return !task.isActive(); });
}

}  // namespace taluvar
