#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <functional>

namespace taluvar {

// The wall clock, locale and time zone the popover's times are shown in.
// Dates are seconds since 2001-01-01 UTC, as the task history keeps them.
struct PopoverClock {
    std::function<double()> now;
    QLocale locale;
    QTimeZone zone;

    // The system clock, the default locale and the system time zone.
    [[nodiscard]] static PopoverClock system();
    [[nodiscard]] QDateTime dateTime(double referenceSeconds) const;
};

}  // namespace taluvar
