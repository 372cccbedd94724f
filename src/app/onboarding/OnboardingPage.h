#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace taluvar {

// The first-run window's pages in the order they are shown; the number is
// what a relaunch stores to come back to a page.
enum class OnboardingPage : int64_t {
    microphone = 0,
    screen = 1,
    accessibility = 2,
    model = 3,
    tryIt = 4,
    sayHi = 5
};

inline constexpr std::array<OnboardingPage, 6> allOnboardingPages{
    OnboardingPage::microphone, OnboardingPage::screen, OnboardingPage::accessibility,
    OnboardingPage::model,      OnboardingPage::tryIt,  OnboardingPage::sayHi};

[[nodiscard]] constexpr int64_t rawValue(OnboardingPage page) {
    return static_cast<int64_t>(page);
}

[[nodiscard]] constexpr std::optional<OnboardingPage> onboardingPageFromRaw(int64_t raw) {
    if (raw < 0 || raw >= static_cast<int64_t>(allOnboardingPages.size())) return std::nullopt;
    return static_cast<OnboardingPage>(raw);
}

// The pages that ask for a grant of the desktop.
[[nodiscard]] constexpr bool isPermissionPage(OnboardingPage page) {
    return rawValue(page) <= rawValue(OnboardingPage::accessibility);
}

}  // namespace taluvar
