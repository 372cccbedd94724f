#pragma once

#include <string>
#include <vector>

#include "app/state/TaskRecord.h"
#include "core/wire/InputMode.h"

namespace taluvar {

// What the history window reads and does through the application state:
// the task list, newest first, and the operations that change it. Every
// change to the history goes through these, which also rewrite the history
// file; the window keeps no copy. Main thread only.
class HistoryTasks {
  public:
    virtual ~HistoryTasks() = default;

    [[nodiscard]] virtual const std::vector<TaskRecord>& tasks() const = 0;
    // Removes every record with the id, then writes the history file.
    virtual void deleteTask(const std::string& id) = 0;
    // Removes every task that is not running, then writes the history file.
    virtual void clearHistory() = 0;
    // The input mode, through its setter with everything the setter does.
    virtual void setMode(InputMode mode) = 0;
    // Sends a request as the popover does (`fromPopover` true closes it).
    virtual void ask(const std::string& text, bool fromPopover) = 0;
};

}  // namespace taluvar
