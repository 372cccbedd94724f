#pragma once

#include "companion/model/BuddyState.h"

namespace taluvar {

// The figure's change of state, which cross-fades over 0.18 s with an
// ease-in-out curve: the state it comes from, the one it goes to, and how far
// it is. A change in mid-fade starts again from the state shown most.
class FigureTransition {
  public:
    static constexpr double seconds = 0.18;

    struct Blend {
        BuddyState from = BuddyState::idle;
        BuddyState to = BuddyState::idle;
        double progress = 1;  // eased, 0 = all `from`, 1 = all `to`
        friend bool operator==(const Blend&, const Blend&) = default;
    };

    explicit FigureTransition(BuddyState initial = BuddyState::idle) : m_from(initial), m_to(initial) {}

    // Call with every frame's state and time.
    void update(BuddyState state, double now);
    [[nodiscard]] Blend blend(double now) const;
    [[nodiscard]] bool running(double now) const { return now - m_start < seconds; }

    [[nodiscard]] static double easeInOut(double x);

  private:
    BuddyState m_from;
    BuddyState m_to;
    double m_start = -1e9;
};

}  // namespace taluvar
