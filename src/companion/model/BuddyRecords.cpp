#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "companion/model/BuddyModel.h"
#include "core/system/RandomUUID.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr double typingStepSeconds = 0.022;
constexpr double typingLongestSeconds = 0.9;
constexpr double readingSeconds = 3;
constexpr double perWordSeconds = 0.04;
constexpr double fadeSeconds = 0.4;

size_t wordCount(std::string_view text) {
    size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

}  // namespace

size_t BuddyModel::Bubble::visible(double at) const {
    size_t count = unicode::graphemeCount(text);
    if (style == Style::transcript) return count;
    double perCharacter =
        std::min(typingLongestSeconds / static_cast<double>(std::max<size_t>(count, 1)), typingStepSeconds);
    // A millionth of a character of tolerance, so that a character shows at
    // exactly its time (0.22 / 0.022 is a hair under 10 in floating point).
    double typed = std::trunc((at - start) / perCharacter + 1e-6);
    // Clamped while still a double, so a late or early time cannot overflow.
    return static_cast<size_t>(std::clamp(typed, 0.0, static_cast<double>(count)));
}

double BuddyModel::Bubble::holdEnd() const {
    auto count = static_cast<double>(unicode::graphemeCount(text));
    return start + std::min(typingStepSeconds * count, typingLongestSeconds) + readingSeconds +
           perWordSeconds * static_cast<double>(wordCount(text));
}

double BuddyModel::Bubble::opacity(double at) const {
    if (style == Style::transcript) return 1;
    double end = holdEnd();
    if (at <= end) return 1;
    return std::max(0.0, 1 - (at - end) / fadeSeconds);
}

bool BuddyModel::Bubble::expired(double at) const {
    if (style == Style::transcript) return false;
    return holdEnd() + fadeSeconds < at;
}

double BuddyModel::Confirm::remaining(double at) const {
    double paused = pausedFor + (hoverStart ? at - *hoverStart : 0);
    return std::max(0.0, total - (at - start - paused));
}

std::string BuddyModel::Ink::newID() {
    return uuidText(randomUUID());
}

}  // namespace taluvar
