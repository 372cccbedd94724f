#include "app/popover/PopoverTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/kit/CFormat.h"
#include "app/kit/InputModeTexts.h"
#include "companion/model/Theme.h"
#include "core/brain/BrainLaunch.h"
#include "core/text/TextCatalog.h"
#include "core/text/Whitespace.h"

namespace taluvar::popover {

namespace {

// Whole seconds toward zero, kept inside an int so the text stays short.
int wholeSeconds(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    constexpr double limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(seconds), -limit, limit));
}

}  // namespace

StatusWord statusWord(const ConnectionStatus& status, BuddyState label) {
    switch (status.kind) {
        case ConnectionStatus::Kind::connected:
            if (label == BuddyState::idle) return {L("Ready"), Theme::Palette::landed};
            return {word(label), [label](const AppearanceSource& a) { return dot(label, a); }};
        case ConnectionStatus::Kind::connecting:
            return {L("Connecting"), Theme::Palette::hold};
        case ConnectionStatus::Kind::unreachable:
            return {L("Not reachable"), Theme::Palette::cutaway};
        case ConnectionStatus::Kind::off:
            break;
    }
    return {L("Not connected"), Theme::Palette::ink3};
}

bool showsBrainProblem(const std::optional<std::string>& note, const ConnectionStatus& status) {
    return note.has_value() && !status.is(ConnectionStatus::Kind::connected);
}

SendControl sendControl(std::string_view draft, TalkKey talkKey) {
    if (!trimmedWhitespace(draft).empty()) return SendControl::send;
    return talkKey == TalkKey::none ? SendControl::none : SendControl::keycap;
}

std::string liveCaption(bool live, const std::optional<std::string>& detail) {
    if (!live) return L("Talk continuously without holding keys");
    return detail ? *detail : L("Listening and watching");
}

bool showsLiveError(bool live, const std::optional<std::string>& error) {
    return error.has_value() && !live;
}

std::string modeNote(const std::string& provider, InputMode mode) {
    if (BrainLaunch::provider(provider).scripted())
        return L("The Demo model always runs as a dry run: it plans and clicks nothing.");
    return note(mode);
}

std::string elapsed(double seconds) {
    int n = wholeSeconds(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", n / 60, n % 60);
    return text;
}

std::string ago(double referenceSeconds, const PopoverClock& clock) {
    double s = clock.now() - referenceSeconds;
    if (s < 3600) return std::to_string(std::max(1, wholeSeconds(s / 60))) + " m";
    if (s < 86400) return std::to_string(wholeSeconds(s / 3600)) + " h";
    return clock.locale.toString(clock.dateTime(referenceSeconds), QStringLiteral("ddd")).toStdString();
}

std::optional<std::string> stepTime(const Step& step, int64_t countdown) {
    if (step.status == Step::Status::waiting) return L("in %lld s", countdown);
    if (double total = step.totalMs(); total > 0) return kit::fixed(total / 1000, 1) + " s";
    return std::nullopt;
}

std::string stepAccessibleValue(const Step& step) {
    return L("%@, %@ seconds", codec::toString(step.status), kit::fixed(step.totalMs() / 1000, 1));
}

}  // namespace taluvar::popover
