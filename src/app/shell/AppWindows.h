#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/kit/KitContext.h"

namespace taluvar {

// The views the windows show, built afresh for each new window. A view that
// is missing gives no window.
struct WindowViews {
    // The first-run view; finish is what its last page calls.
    std::function<QWidget*(std::function<void()> finish)> onboarding;
    std::function<QWidget*()> settings;
    std::function<QWidget*()> history;
    // The popover's view with callbacks that do nothing.
    std::function<QWidget*()> popover;
};

// Builds the application's windows by id: "onboarding", "settings" and
// "history", and for any other id a plain window showing the popover. They
// keep the window manager's title bar to be moved by, so nothing of their own
// lies over the view.
namespace AppWindows {

inline constexpr int settingsWidth = 700;
inline constexpr int settingsHeight = 540;
inline constexpr int historyWidth = 780;
inline constexpr int historyHeight = 520;

// A new window for the id; none when its view is not available.
[[nodiscard]] std::unique_ptr<QWidget> make(
    const std::string& id, const WindowViews& views, KitContext context,
    std::function<void()> onboardingDone = [] {});

}  // namespace AppWindows

}  // namespace taluvar
