#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/wire/Taluvar.h"

namespace taluvar {

// One input event of the user as the input tap sees it.
struct ObservedInput {
    enum class Kind { keyDown, keyUp, flagsChanged, mouseDown, mouseUp, mouseMove, mouseDrag, scroll };

    Kind kind = Kind::keyDown;
    std::optional<uint16_t> keyCode;  // key-down and key-up only
    int64_t userData = 0;             // the event source's user-data field
    double time = 0;                  // session-clock seconds

    // Events the agent posted itself carry the own-event tag.
    [[nodiscard]] bool isOurs() const { return userData == Taluvar::eventTag; }

    friend bool operator==(const ObservedInput&, const ObservedInput&) = default;
};

constexpr auto enumStrings(ObservedInput::Kind) {
    using K = ObservedInput::Kind;
    return std::array<std::pair<K, std::string_view>, 8>{{{K::keyDown, "keyDown"},
                                                          {K::keyUp, "keyUp"},
                                                          {K::flagsChanged, "flagsChanged"},
                                                          {K::mouseDown, "mouseDown"},
                                                          {K::mouseUp, "mouseUp"},
                                                          {K::mouseMove, "mouseMove"},
                                                          {K::mouseDrag, "mouseDrag"},
                                                          {K::scroll, "scroll"}}};
}

}  // namespace taluvar
