#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "client/session/SessionOverlay.h"

namespace taluvar {

class AppearanceSource;
class BuddyModel;

// The companion model as a client session drives it: states, labels,
// bubbles, confirmations, ink and flights; ink colours are the theme's
// palette tokens, resolved in the current appearance. Main thread only.
class SessionBuddy final : public SessionOverlay {
  public:
    // visibleToCapture: whether captures may see the overlay at this moment.
    SessionBuddy(BuddyModel& model, const AppearanceSource& appearance,
                 std::function<bool()> visibleToCapture);

    [[nodiscard]] BuddyState state() const override;
    void set(BuddyState state, std::optional<std::string> text) override;
    void setLabel(const std::string& label, const std::optional<std::string>& detail) override;
    void say(const std::string& text) override;
    void transcript(const std::string& text) override;
    void showError(const std::string& text) override;
    void requestConfirm(const std::string& id, const std::string& summary, double countdown) override;
    void draw(const Ink& mark) override;
    [[nodiscard]] std::vector<Ink> ink() const override;
    void setInk(std::vector<Ink> marks) override;
    void fly(Point to, std::function<void()> then) override;
    void setOnStop(std::function<void()> onStop) override;
    void setOnConfirm(std::function<void(const std::string& id, bool approved)> onConfirm) override;
    [[nodiscard]] bool visibleToCapture() const override;
    [[nodiscard]] double now() const override;
    // How many marks' tokens are held.
    [[nodiscard]] size_t tokensKept() const;

  private:
    BuddyModel& m_model;
    const AppearanceSource& m_appearance;
    std::function<bool()> m_visibleToCapture;
    // The token each of the model's marks was drawn in, by mark id.
    std::map<std::string, std::string> m_tokens;
};

}  // namespace taluvar
