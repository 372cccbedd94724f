#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <string>
#include <utility>
#include <vector>

#include "app/history/HistoryTasks.h"
#include "app/history/TaskCalendar.h"
#include "app/state/ReferenceDate.h"
#include "core/wire/InputMode.h"

namespace taluvar::test {

// The application state's task operations as the history window sees them,
// with what each call did recorded: deleting removes every record with the
// id and writes the file, even when no record has it.
class RecordingHistory final : public HistoryTasks {
  public:
    explicit RecordingHistory(std::vector<TaskRecord> tasks = {}) : m_tasks(std::move(tasks)) {}

    [[nodiscard]] const std::vector<TaskRecord>& tasks() const override { return m_tasks; }
    void deleteTask(const std::string& id) override {
        std::erase_if(m_tasks, [&id](const TaskRecord& t) { return t.id == id; });
        ++saves;
        calls.push_back("delete " + id);
    }
    void clearHistory() override {
        std::erase_if(m_tasks, [](const TaskRecord& t) { return !t.isActive(); });
        ++saves;
        calls.push_back("clear");
    }
    void setMode(InputMode mode) override { calls.push_back("mode " + std::string(rawValue(mode))); }
    void ask(const std::string& text, bool fromPopover) override {
        calls.push_back("ask " + text + (fromPopover ? " (popover)" : ""));
    }

    std::vector<TaskRecord>& records() { return m_tasks; }
    int saves = 0;
    std::vector<std::string> calls;

  private:
    std::vector<TaskRecord> m_tasks;
};

// A zone five hours behind UTC, with no daylight saving: the same on every machine.
inline QTimeZone testZone() {
    return QTimeZone(-5 * 3600);
}

// A local wall-clock time of the test zone, in history seconds.
inline double localTime(int year, int month, int day, int hour, int minute, double seconds = 0) {
    QDateTime t(QDate(year, month, day), QTime(hour, minute), testZone());
    return static_cast<double>(t.toMSecsSinceEpoch()) / 1000 - ReferenceDate::unixOffsetSeconds + seconds;
}

// The moment the tests run at: Thursday 12 March 2026, 3:41:30 PM in the test zone.
inline const double testNow = localTime(2026, 3, 12, 15, 41, 30);

// A clock the test moves by hand, and a calendar in American English on it.
struct FixedClock {
    double now = testNow;
    [[nodiscard]] TaskCalendar calendar(QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates)) {
        return TaskCalendar([this] { return now; }, std::move(locale), testZone());
    }
};

inline TaskRecord task(std::string id, std::string title, std::string state, double started,
                       std::optional<double> ended = std::nullopt, std::string mode = "background") {
    TaskRecord t;
    t.id = std::move(id);
    t.title = std::move(title);
    t.state = std::move(state);
    t.started = started;
    t.ended = ended;
    t.mode = std::move(mode);
    return t;
}

inline std::vector<std::string> ids(const std::vector<TaskRecord>& tasks) {
    std::vector<std::string> result;
    for (const auto& t : tasks) result.push_back(t.id);
    return result;
}

}  // namespace taluvar::test
