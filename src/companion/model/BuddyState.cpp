#include "companion/model/BuddyState.h"

#include <utility>

#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {
constexpr std::array<std::pair<BuddyState, std::string_view>, 8> rawValues = {{
    {BuddyState::idle, "idle"},
    {BuddyState::listening, "listening"},
    {BuddyState::thinking, "thinking"},
    {BuddyState::working, "working"},
    {BuddyState::waiting, "waiting"},
    {BuddyState::paused, "paused"},
    {BuddyState::error, "error"},
    {BuddyState::done, "done"},
}};

// Tried in this order; every other label is idle.
constexpr std::array<std::pair<std::string_view, BuddyState>, 5> labels = {{
    {"Listening", BuddyState::listening},
    {"Thinking", BuddyState::thinking},
    {"Working", BuddyState::working},
    {"Paused", BuddyState::paused},
    {"Waiting for you", BuddyState::waiting},
}};
}  // namespace

std::string_view rawValue(BuddyState state) {
    for (const auto& [s, raw] : rawValues)
        if (s == state) return raw;
    return {};
}

std::optional<BuddyState> buddyStateFromRaw(std::string_view raw) {
    for (const auto& [s, text] : rawValues)
        if (text == raw) return s;
    return std::nullopt;
}

BuddyState buddyStateFromLabel(std::string_view label) {
    for (const auto& [text, s] : labels)
        if (text == label) return s;
    return BuddyState::idle;
}

std::string word(BuddyState state) {
    switch (state) {
        case BuddyState::idle:
            return {};
        case BuddyState::listening:
            return L("Listening");
        case BuddyState::thinking:
            return L("Thinking");
        case BuddyState::working:
            return L("Working");
        case BuddyState::waiting:
            return L("Waiting for you");
        case BuddyState::paused:
            return L("Paused");
        case BuddyState::error:
            return L("Error");
        case BuddyState::done:
            return L("Done");
    }
    return {};
}

Color dot(BuddyState state, const AppearanceSource& appearance) {
    switch (state) {
        case BuddyState::waiting:
        case BuddyState::paused:
            return Theme::Palette::hold(appearance);
        case BuddyState::error:
            return Theme::Palette::cutaway(appearance);
        case BuddyState::done:
            return Theme::Palette::landed(appearance);
        default:
            return Theme::Palette::canopy(appearance);
    }
}

}  // namespace taluvar
