#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace taluvar {

// What of a frame the brain may see, in frame pixels. Rectangles are shown or
// hidden in the order given, like windows painted from the back forward, over
// a frame that starts wholly shown or wholly hidden.
class FrameMask {
  public:
    using PixelRect = std::array<int64_t, 4>;  // x, y, width, height

    explicit FrameMask(bool shownAtFirst) : m_shownAtFirst(shownAtFirst) {}

    void show(const PixelRect& r) { m_steps.push_back({r, true}); }
    void hide(const PixelRect& r) { m_steps.push_back({r, false}); }

    // What ends up hidden of a width x height frame, as rectangles that do not overlap.
    [[nodiscard]] std::vector<PixelRect> hidden(int64_t width, int64_t height) const;

  private:
    struct Step {
        PixelRect rect;
        bool shown;
    };
    bool m_shownAtFirst;
    std::vector<Step> m_steps;
};

}  // namespace taluvar
