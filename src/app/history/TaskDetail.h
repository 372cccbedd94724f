#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/history/TaskCalendar.h"
#include "app/kit/ColorToken.h"
#include "app/state/TaskRecord.h"

// What the detail column of the history window decides for one task, apart
// from any widget: the summary line, the six timing clocks and their bars,
// the texts of a step row and the copied log.
namespace taluvar::TaskDetail {

inline constexpr size_t clockCount = 6;
// The bar of a step row, in points.
inline constexpr double barWidth = 180;
inline constexpr double barHeight = 10;
// Index of the clock that holds the time spent waiting for the user.
inline constexpr size_t actClock = 3;

// "See", "Send", "Think", "Act", "App", "Check", in the interface language.
[[nodiscard]] std::array<std::string, clockCount> clockNames();
[[nodiscard]] const std::array<ColorToken, clockCount>& clockColors();
// A step's six timings in clock order, an absent one as 0.
[[nodiscard]] std::array<double, clockCount> clockValues(const Step& step);

// The largest step total, at least 1; 1 without steps. That step fills the bar.
[[nodiscard]] double scale(const TaskRecord& task);
// Milliseconds the task's steps waited for the user.
[[nodiscard]] double waited(const TaskRecord& task);

// "Today 3:41 PM · Background · 4 actions · 12.3 s, 2.0 s of it waiting for you"
[[nodiscard]] std::string meta(const TaskRecord& task, double waitedMs, const TaskCalendar& calendar);
// The stored mode "dry-run" as "Dry-Run", in the interface language; a mode
// of no known name capitalized as it is.
[[nodiscard]] std::string modeName(const std::string& mode);
// "dry-run" → "Dry-Run": each word's first letter upper case, the rest lower,
// a word starting after anything that is not a letter or digit.
[[nodiscard]] std::string capitalized(const std::string& text);

// One drawn piece of a step's bar, from the bar's leading edge.
struct Segment {
    size_t clock = 0;
    double x = 0;
    double width = 0;
    bool hatched = false;  // time waited for the user, inside the Act segment
    friend bool operator==(const Segment&, const Segment&) = default;
};
// The clocks with a width side by side, 1 point apart.
[[nodiscard]] std::vector<Segment> segments(const Step& step, double scale);

// Whole milliseconds, truncated toward zero; not a number gives 0, and a value
// beyond the 64-bit range the nearest end of it.
[[nodiscard]] int64_t wholeMs(double ms);
// "See 120 ms  Send 4 ms  Think 900 ms  Act 35 ms  App 0 ms  Check 12 ms"
[[nodiscard]] std::string tooltip(const Step& step);
// What accessibility reads for a step row, numbered from 1.
[[nodiscard]] std::string accessibilityLabel(int64_t number, const Step& step);
// "waited 3.0 s for you" when the step waited; none otherwise.
[[nodiscard]] std::optional<std::string> waitedLine(const Step& step);
// The step's total: "1.24 s".
[[nodiscard]] std::string total(const Step& step);
// One line per step: its command line, a tab and its total.
[[nodiscard]] std::string copyLog(const TaskRecord& task);
// Running tasks cannot be deleted.
[[nodiscard]] inline bool canDelete(const TaskRecord& task) {
    return !task.isActive();
}

}  // namespace taluvar::TaskDetail
