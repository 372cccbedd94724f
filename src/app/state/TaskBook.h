#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/state/HistoryStore.h"
#include "app/state/TaskRecord.h"
#include "client/act/ExecOutcome.h"
#include "core/system/LogSink.h"
#include "core/wire/CommandRecords.h"
#include "core/wire/InputMode.h"
#include "core/wire/StatusRecords.h"

namespace taluvar {

// The tasks the brain reported, newest first, with their steps and timings,
// and the history file that keeps them. Every change ends with onChanged;
// the history file is written after it. Main thread only.
class TaskBook {
  public:
    // A title is shown on one line and a note in a paragraph: a brain that
    // sends megabytes gets this much kept, laid out and stored.
    static constexpr size_t titleLength = 300;
    static constexpr size_t noteLength = 2000;
    static constexpr size_t noteCount = 50;

    struct Services {
        std::filesystem::path historyFile;
        // Takes the history file's new text to write later; written at once when unset.
        HistoryStore::Persist persistHistory;
        LogSink log;
        // Wall-clock seconds since 2001-01-01 UTC.
        std::function<double()> now;
        // After every change of tasks().
        std::function<void()> onChanged;
    };

    explicit TaskBook(Services services);

    // Reads the history file; tasks it has still running were cut off by a
    // crash or a quit and are marked stopped. Signals nothing.
    void loadHistory();

    [[nodiscard]] const std::vector<TaskRecord>& tasks() const { return m_tasks; }
    // The running task, or none. The record is the book's own: it stays valid
    // until the next change, when onChanged says to read it again.
    [[nodiscard]] const TaskRecord* current() const;
    // The three newest tasks that are not running.
    [[nodiscard]] std::vector<TaskRecord> recent() const;

    // The brain's report on a task; a task first heard of is recorded as run in `mode`.
    void taskUpdated(const TaskUpdated& update, InputMode mode);
    // A command's result, as a step of the running task; written with the next
    // task update or timing report.
    void commandDone(const WireCommand& command, const ExecOutcome& outcome);
    void clock(const ClockReport& report);
    // When the user was asked to confirm a command, read when the command finishes.
    void confirmationStarted(const std::string& cmdID);
    // Tasks a lost or closed session left running can no longer finish.
    void stopActiveTasks(double endedAt);
    void deleteTask(const std::string& id);
    // Removes every task that is not running.
    void clearHistory();
    // For screenshots: shows these tasks; the history file is not written.
    void showSample(std::vector<TaskRecord> tasks);

  private:
    void changed();
    void saveHistory();
    void dropOldestFinishedTasks();

    Services m_services;
    HistoryStore m_history;
    std::vector<TaskRecord> m_tasks;
    std::map<std::string, double> m_confirmStarted;
};

}  // namespace taluvar
