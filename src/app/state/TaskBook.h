#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/HistoryStore.h"
#include "app/state/TaskRecord.h"
#include "client/act/ExecOutcome.h"
#include "client/runtime/MainThreadDispatcher.h"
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
        // Runs work off the main thread; a long history is read whole there.
        // Without it, or without mainThread, the file is read at once.
        std::function<void(std::function<void()>)> background;
        // Where the whole history, once read, joins what is shown.
        std::shared_ptr<MainThreadDispatcher> mainThread;
    };

    explicit TaskBook(Services services);

    // Reads the history file; tasks it has still running were cut off by a
    // crash or a quit and are marked stopped. Signals nothing. A long history
    // is read in two: the popover's recent rows now, the whole file in the
    // background, signalled once it has joined the tasks.
    void loadHistory();
    // Before quitting: the whole history is read now if it is still being
    // read, so that what this run added is saved with it.
    void finishLoadingHistory();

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
    // The whole history file, read off the main thread, joins what is shown.
    void historyRead(HistoryStore::Loaded whole);

    Services m_services;
    HistoryStore m_history;
    // While the whole history file is being read: saves wait, as they would
    // write over the rows not yet read, and a clearing drops those rows.
    bool m_historyReading = false;
    bool m_historySaveWaiting = false;
    bool m_historyRestCleared = false;
    std::vector<std::string> m_historyShownFirst;  // the ids of the rows read first
    std::vector<TaskRecord> m_tasks;
    std::map<std::string, double> m_confirmStarted;
    // Posted work holds this weakly and does nothing once the book is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
