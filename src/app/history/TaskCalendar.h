#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <functional>
#include <string>

#include "app/state/TaskRecord.h"

namespace taluvar {

// The clock, calendar and locale task dates are shown in. Dates are seconds
// since 2001-01-01 UTC, as the history keeps them. Tests fix all three.
class TaskCalendar {
  public:
    enum class Day { today, yesterday, earlier };

    TaskCalendar(std::function<double()> now, QLocale locale, QTimeZone zone);
    // The system clock, the default locale and the system time zone.
    [[nodiscard]] static TaskCalendar system();

    [[nodiscard]] double now() const { return m_now(); }
    [[nodiscard]] const QLocale& locale() const { return m_locale; }
    [[nodiscard]] QDateTime dateTime(double referenceSeconds) const;

    // Where a date falls, measured by calendar days in the time zone.
    [[nodiscard]] Day day(double referenceSeconds) const;
    // The time of day alone, in the locale's short style: "3:41 PM".
    [[nodiscard]] std::string shortTime(double referenceSeconds) const;
    // Day of month and abbreviated month, in the locale's order: "Mar 12", "12 Mar".
    [[nodiscard]] std::string dayAndMonth(double referenceSeconds) const;
    // Seconds from the task's start to its end, or to now while it has none.
    [[nodiscard]] double duration(const TaskRecord& task) const;

  private:
    std::function<double()> m_now;
    QLocale m_locale;
    QTimeZone m_zone;
};

}  // namespace taluvar
