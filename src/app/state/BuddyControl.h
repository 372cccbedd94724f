#pragma once

#include <functional>
#include <optional>
#include <string>

#include "companion/model/BuddyState.h"

namespace taluvar {

// What the application state does to the companion figure and its overlay.
class BuddyControl {
  public:
    virtual ~BuddyControl() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void setFollowPointer(bool follow) = 0;
    // Without a text the state's own word is shown.
    virtual void set(BuddyState state, std::optional<std::string> text) = 0;
    virtual void showError(const std::string& text) = 0;
    virtual void say(const std::string& text) = 0;
    // What the figure's stop button does.
    virtual void setOnStop(std::function<void()> onStop) = 0;
    // Whether screen capture may see the overlay.
    virtual void setVisibleToCapture(bool visible) = 0;
};

}  // namespace taluvar
