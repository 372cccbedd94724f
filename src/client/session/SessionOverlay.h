#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/wire/Geometry.h"

namespace taluvar {

// The buddy and its overlay as the session drives them: the buddy model's
// operations under their own names, and whether screen capture sees the
// overlay. A session without an overlay has none of this. Main thread only.
class SessionOverlay {
  public:
    enum class BuddyState { idle, listening, thinking, working, waiting, paused, error, done };

    // One ink mark, in global screen points; `until` is media-clock seconds.
    struct Ink {
        std::string id;
        std::string shape;
        Rect rect;
        std::string color;  // a palette token; the session always draws in "canopy", the accent
        double until = 0;
        std::optional<std::string> text;
        friend bool operator==(const Ink&, const Ink&) = default;
    };

    virtual ~SessionOverlay() = default;

    [[nodiscard]] virtual BuddyState state() const = 0;
    // An absent text shows the state's own word.
    virtual void set(BuddyState state, std::optional<std::string> text) = 0;
    virtual void setLabel(const std::string& label, const std::optional<std::string>& detail) = 0;
    virtual void say(const std::string& text) = 0;
    virtual void transcript(const std::string& text) = 0;
    // The error state with the text's first 40 characters.
    virtual void showError(const std::string& text) = 0;
    virtual void requestConfirm(const std::string& id, const std::string& summary, double countdown) = 0;
    // Appends one mark.
    virtual void draw(const Ink& mark) = 0;
    [[nodiscard]] virtual std::vector<Ink> ink() const = 0;
    // Replaces every mark at once.
    virtual void setInk(std::vector<Ink> marks) = 0;
    // The completion runs once, on the main thread, when the buddy has landed.
    virtual void fly(Point to, std::function<void()> then) = 0;
    virtual void setOnStop(std::function<void()> onStop) = 0;
    virtual void setOnConfirm(std::function<void(const std::string& id, bool approved)> onConfirm) = 0;

    [[nodiscard]] virtual bool visibleToCapture() const = 0;
    // The buddy's media clock, in seconds.
    [[nodiscard]] virtual double now() const = 0;
};

}  // namespace taluvar
