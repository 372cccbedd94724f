#include "app/history/TaskCalendar.h"

#include <QRegularExpression>
#include <cmath>

#include "app/state/ReferenceDate.h"

namespace taluvar {

TaskCalendar::TaskCalendar(std::function<double()> now, QLocale locale, QTimeZone zone)
    : m_now(std::move(now)), m_locale(std::move(locale)), m_zone(std::move(zone)) {}

TaskCalendar TaskCalendar::system() {
    return TaskCalendar([] { return ReferenceDate::now(); }, QLocale(), QTimeZone::systemTimeZone());
}

QDateTime TaskCalendar::dateTime(double referenceSeconds) const {
    double unixSeconds = referenceSeconds + ReferenceDate::unixOffsetSeconds;
    // Out of QDateTime's range (or not a number): the reference date itself.
    if (!std::isfinite(unixSeconds) || std::abs(unixSeconds) > 1e14)
        unixSeconds = ReferenceDate::unixOffsetSeconds;
    auto ms = static_cast<qint64>(std::floor(unixSeconds * 1000));
    return QDateTime::fromMSecsSinceEpoch(ms, m_zone);
}

TaskCalendar::Day TaskCalendar::day(double referenceSeconds) const {
    QDate date = dateTime(referenceSeconds).date();
    QDate today = dateTime(now()).date();
    if (date == today) return Day::today;
    if (date == today.addDays(-1)) return Day::yesterday;
    return Day::earlier;
}

std::string TaskCalendar::shortTime(double referenceSeconds) const {
    return m_locale.toString(dateTime(referenceSeconds).time(), QLocale::ShortFormat).toStdString();
}

std::string TaskCalendar::dayAndMonth(double referenceSeconds) const {
    // The locale's long date without its weekday and year keeps the locale's
    // order and words: "MMMM d" in American English, "d. MMMM" in German,
    // "M月d日" in Japanese.
    QString format = m_locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{3,4}[,.\\s]*")));
    format.remove(QRegularExpression(QStringLiteral("[,\\s]*y+\\s*[年년]?\\s*")));
    format.remove(QRegularExpression(QStringLiteral("\\s*'[^']*'\\s*$")));
    format.replace(QRegularExpression(QStringLiteral("M{4}")), QStringLiteral("MMM"));
    format.remove(QRegularExpression(QStringLiteral("^[\\s,.]+|[\\s,]+$")));
    if (!format.contains(QLatin1Char('d')) || !format.contains(QLatin1Char('M')))
        format = QStringLiteral("d MMM");
    return m_locale.toString(dateTime(referenceSeconds).date(), format).toStdString();
}

double TaskCalendar::duration(const TaskRecord& task) const {
    return task.ended.value_or(now()) - task.started;
}

}  // namespace taluvar
