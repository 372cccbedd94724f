#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace taluvar {

class BandWorkers;

// Tells cheaply whether a frame differs from the previous one, on a fixed grid
// of luminance samples, and which rectangle of the frame changed.
class FrameGate {
  public:
    static constexpr int64_t cols = 256;
    static constexpr int64_t rows = 160;

    explicit FrameGate(int64_t threshold) : m_threshold(threshold) {}

    [[nodiscard]] int64_t threshold() const { return m_threshold; }
    [[nodiscard]] const std::optional<std::vector<uint8_t>>& last() const { return m_last; }

    void reset() { m_last.reset(); }

    // Samples a 32-bit BGRA image. An image without a pixel, or whose rows are
    // shorter than its width, gives an empty grid, which the gate always
    // reports as wholly changed. With workers, bands of grid rows are sampled
    // side by side: each sample is a cache miss in a large image.
    [[nodiscard]] static std::vector<uint8_t> grid(const uint8_t* bytes, int64_t width, int64_t height,
                                                   int64_t bytesPerRow, BandWorkers* workers = nullptr);

    // Blacks out the cells whose sample point in a width x height frame lies in
    // one of the rectangles ([x, y, w, h] in frame pixels), as in a grid of
    // that frame with those rectangles painted black.
    static void hide(std::vector<uint8_t>& grid, const std::vector<std::array<int64_t, 4>>& rects,
                     int64_t width, int64_t height);

    // [x, y, w, h] in frame pixels of what changed since the previous grid, or
    // absent when nothing did.
    [[nodiscard]] std::optional<std::array<int64_t, 4>> compare(const std::vector<uint8_t>& grid,
                                                                int64_t width, int64_t height) const;
    // The grid the next one is compared with.
    void keep(std::vector<uint8_t> grid) { m_last = std::move(grid); }
    // compare(), then keep().
    std::optional<std::array<int64_t, 4>> feed(std::vector<uint8_t> grid, int64_t width, int64_t height);

  private:
    int64_t m_threshold;
    std::optional<std::vector<uint8_t>> m_last;
};

}  // namespace taluvar
