#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/state/BuddyControl.h"
#include "app/voice/VoiceBuddy.h"

namespace taluvar {

class BuddyModel;

// The companion model as the application state and the voice operations
// drive it; whether captures may see the overlay goes to the overlay.
// Main thread only, like the model.
class ModelBuddy final : public BuddyControl, public VoiceBuddy {
  public:
    // visibleToCapture: applied to the overlay; may be empty while there is none.
    ModelBuddy(BuddyModel& model, std::function<void(bool)> visibleToCapture);

    // BuddyControl and VoiceBuddy
    void setVisible(bool visible) override;
    void setFollowPointer(bool follow) override;
    void set(BuddyState state, std::optional<std::string> text) override;
    void showError(const std::string& text) override;
    void say(const std::string& text) override;
    void setOnStop(std::function<void()> onStop) override;
    void setVisibleToCapture(bool visible) override;
    // VoiceBuddy
    [[nodiscard]] BuddyState state() const override;
    void transcript(const std::string& text) override;
    void setMicLevel(double level) override;

  private:
    BuddyModel& m_model;
    std::function<void(bool)> m_visibleToCapture;
};

}  // namespace taluvar
