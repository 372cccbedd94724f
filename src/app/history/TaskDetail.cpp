#include "app/history/TaskDetail.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/kit/CFormat.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"
#include "core/text/TextKey.h"

namespace taluvar::TaskDetail {

std::array<std::string, clockCount> clockNames() {
    return {L("See"), L("Send"), L("Think"), L("Act"), L("App"), L("Check")};
}

const std::array<ColorToken, clockCount>& clockColors() {
    static const std::array<ColorToken, clockCount> colors{
        Theme::Palette::ink3,
        [](const AppearanceSource& a) { return Theme::Palette::ink3(a).opacity(0.5); },
        Theme::Palette::canopy,
        [](const AppearanceSource& a) { return Theme::Palette::canopyHi(a).opacity(0.6); },
        Theme::Palette::sky,
        [](const AppearanceSource& a) { return Theme::Palette::sky(a).opacity(0.45); },
    };
    return colors;
}

std::array<double, clockCount> clockValues(const Step& step) {
    return {step.see.value_or(0), step.send.value_or(0), step.think.value_or(0),
            step.act.value_or(0), step.app.value_or(0),  step.check.value_or(0)};
}

double scale(const TaskRecord& task) {
    double largest = 1;
    for (const auto& step : task.steps) largest = std::max(largest, step.totalMs());
    return largest;
}

double waited(const TaskRecord& task) {
    double sum = 0;
    for (const auto& step : task.steps)
        if (step.waitedMs) sum += *step.waitedMs;
    return sum;
}

std::string capitalized(const std::string& text) {
    QString in = QString::fromStdString(text);
    QString out;
    out.reserve(in.size());
    bool wordStart = true;
    for (QChar c : in) {
        out += wordStart ? c.toUpper() : c.toLower();
        wordStart = !c.isLetterOrNumber();
    }
    return out.toStdString();
}

std::string modeName(const std::string& mode) {
    // The capitalized forms of the stored modes, as the table knows them.
    static constexpr std::string_view known[] = {textKey("Dry-Run"), textKey("Background"), textKey("Drive")};
    std::string name = capitalized(mode);
    for (std::string_view key : known)
        if (name == key) return L(key);
    return name;
}

std::string meta(const TaskRecord& task, double waitedMs, const TaskCalendar& calendar) {
    std::string day;
    switch (calendar.day(task.started)) {
        case TaskCalendar::Day::today:
            day = L("Today");
            break;
        case TaskCalendar::Day::yesterday:
            day = L("Yesterday");
            break;
        case TaskCalendar::Day::earlier:
            day = calendar.dayAndMonth(task.started);
            break;
    }
    const std::string dot = " \u00B7 ";
    std::string line = day + " " + calendar.shortTime(task.started);
    line += dot + modeName(task.mode);
    line += dot + L("%lld actions", static_cast<int64_t>(task.steps.size()));
    line += dot + L("%@ s", kit::fixed(calendar.duration(task), 1));
    if (waitedMs > 0) line += L(", %@ s of it waiting for you", kit::fixed(waitedMs / 1000, 1));
    return line;
}

std::vector<Segment> segments(const Step& step, double scale) {
    std::vector<Segment> result;
    auto values = clockValues(step);
    double x = 0;
    bool first = true;
    auto place = [&](size_t clock, double width, bool hatched, bool gapBefore) {
        if (gapBefore && !first) x += 1;
        result.push_back({clock, x, width, hatched});
        x += width;
        first = false;
    };
    for (size_t i = 0; i < clockCount; ++i) {
        double w = barWidth * values[i] / scale;
        if (std::isnan(w) || w < 0) w = 0;
        if (!(w > 0)) continue;
        double waitedMs = step.waitedMs.value_or(0);
        if (i == actClock && waitedMs > 0) {
            double h = barWidth * waitedMs / scale;
            if (std::isnan(h)) h = 0;
            h = std::min(h, w);
            place(i, std::max(w - h, 1.0), false, true);
            if (h > 0) place(i, h, true, false);
        } else {
            place(i, std::max(w, 1.5), false, true);
        }
    }
    return result;
}

int64_t wholeMs(double ms) {
    if (std::isnan(ms)) return 0;
    // 2^63 is exact as a double; anything at or past it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (ms >= limit) return std::numeric_limits<int64_t>::max();
    if (ms <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(ms));
}

std::string tooltip(const Step& step) {
    auto values = clockValues(step);
    std::string text;
    for (size_t i = 0; i < clockCount; ++i) {
        if (i > 0) text += "  ";
        text += clockNames()[i] + " " + std::to_string(wholeMs(values[i])) + " ms";
    }
    return text;
}

std::string accessibilityLabel(int64_t number, const Step& step) {
    return L("Action %lld, %@, %@ seconds: think %lld milliseconds, act %lld", number, step.text,
             kit::fixed(step.totalMs() / 1000, 1), wholeMs(step.think.value_or(0)),
             wholeMs(step.act.value_or(0)));
}

std::optional<std::string> waitedLine(const Step& step) {
    if (!step.waitedMs || !(*step.waitedMs > 0)) return std::nullopt;
    return L("waited %@ s for you", kit::fixed(*step.waitedMs / 1000, 1));
}

std::string total(const Step& step) {
    return kit::fixed(step.totalMs() / 1000, 2) + " s";
}

std::string copyLog(const TaskRecord& task) {
    std::string text;
    for (size_t i = 0; i < task.steps.size(); ++i) {
        if (i > 0) text += "\n";
        text += task.steps[i].line + "\t" + total(task.steps[i]);
    }
    return text;
}

}  // namespace taluvar::TaskDetail
