#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/state/PrivacyPane.h"

namespace taluvar {

// The one remedy offered with an error the user can fix.
enum class ErrorAction {
    openModels,
    grantScreen,
    grantAccessibility,
    grantInputMonitoring,
    grantMic,
    grantSpeech
};

inline constexpr std::array<ErrorAction, 6> allErrorActions = {
    ErrorAction::openModels,           ErrorAction::grantScreen, ErrorAction::grantAccessibility,
    ErrorAction::grantInputMonitoring, ErrorAction::grantMic,    ErrorAction::grantSpeech};

// The button title, in the interface language.
[[nodiscard]] std::string title(ErrorAction action);
// The privacy grant a remedy asks for; none for openModels.
[[nodiscard]] std::optional<PrivacyPane> privacyPane(ErrorAction action);

}  // namespace taluvar
