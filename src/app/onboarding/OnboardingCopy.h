#pragma once

#include <optional>
#include <string_view>

#include "app/onboarding/OnboardingPage.h"
#include "app/state/PrivacyPane.h"

namespace taluvar {

// A page's texts, as keys of the string table (English), and for a
// permission page the grant it asks for.
struct OnboardingCopy {
    std::string_view title;
    std::string_view body;
    std::optional<PrivacyPane> pane;
    std::string_view waiting;  // shown while the grant is missing; empty on other pages

    [[nodiscard]] static OnboardingCopy of(OnboardingPage page);
};

}  // namespace taluvar
