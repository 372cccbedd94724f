#include "app/popover/PopoverClock.h"

#include <cmath>

#include "app/state/ReferenceDate.h"

namespace taluvar {

PopoverClock PopoverClock::system() {
    return PopoverClock{[] { return ReferenceDate::now(); }, QLocale(), QTimeZone::systemTimeZone()};
}

QDateTime PopoverClock::dateTime(double referenceSeconds) const {
    double unixSeconds = referenceSeconds + ReferenceDate::unixOffsetSeconds;
    // Beyond QDateTime's range, or not a number: the reference date itself.
    if (!std::isfinite(unixSeconds) || std::abs(unixSeconds) > 1e14)
        unixSeconds = ReferenceDate::unixOffsetSeconds;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(unixSeconds * 1000)), zone);
}

}  // namespace taluvar
