#pragma once

#include <optional>
#include <string>

#include "companion/model/BuddyState.h"

namespace taluvar {

// What the voice operations show through the companion figure.
class VoiceBuddy {
  public:
    virtual ~VoiceBuddy() = default;
    [[nodiscard]] virtual BuddyState state() const = 0;
    // Without a text the state's own word is shown.
    virtual void set(BuddyState state, std::optional<std::string> text) = 0;
    virtual void showError(const std::string& text) = 0;
    virtual void say(const std::string& text) = 0;
    // What has been heard so far, in the speech bubble.
    virtual void transcript(const std::string& text) = 0;
    // 0 to 1.
    virtual void setMicLevel(double level) = 0;
};

}  // namespace taluvar
