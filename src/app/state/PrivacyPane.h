#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/wire/Codec.h"

namespace taluvar {

// The privacy grants the agent asks for, by their pane names.
enum class PrivacyPane { screenCapture, accessibility, microphone, listenEvent, speechRecognition };

constexpr std::array<std::pair<PrivacyPane, std::string_view>, 5> enumStrings(PrivacyPane) {
    return {{{PrivacyPane::screenCapture, "Privacy_ScreenCapture"},
             {PrivacyPane::accessibility, "Privacy_Accessibility"},
             {PrivacyPane::microphone, "Privacy_Microphone"},
             {PrivacyPane::listenEvent, "Privacy_ListenEvent"},
             {PrivacyPane::speechRecognition, "Privacy_SpeechRecognition"}}};
}

[[nodiscard]] constexpr std::string_view rawValue(PrivacyPane pane) {
    return codec::toString(pane);
}
[[nodiscard]] constexpr std::optional<PrivacyPane> privacyPaneFromRaw(std::string_view raw) {
    return codec::fromString<PrivacyPane>(raw);
}

}  // namespace taluvar
