#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace taluvar {

// The recent frames sent to the brain, each with the area that changed in it,
// so that a command aimed at an old screenshot can be refused when the screen
// has since changed near its point.
class FrameHistory {
  public:
    struct Entry {
        uint32_t seq = 0;
        double ts = 0;  // session-clock seconds
        // [x, y, w, h] in screenshot pixels; empty = nothing changed; absent =
        // unknown, so anything may have changed.
        std::optional<std::vector<int64_t>> changedRect;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // (x, y) in screenshot pixels.
    using PixelPoint = std::pair<int64_t, int64_t>;

    FrameHistory(double staleMs, int64_t capacity);

    [[nodiscard]] double staleMs() const { return m_staleMs; }
    void setStaleMs(double staleMs) { m_staleMs = staleMs; }
    [[nodiscard]] int64_t capacity() const { return m_capacity; }
    // Negative capacities are taken as 0. Takes effect at the next record().
    void setCapacity(int64_t capacity);
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }

    void record(uint32_t seq, double ts, std::optional<std::vector<int64_t>> changedRect = std::nullopt);
    [[nodiscard]] std::optional<Entry> latest() const;

    [[nodiscard]] bool isStale(std::optional<uint32_t> seq, double now, std::optional<PixelPoint> point,
                               int64_t radius) const;

  private:
    double m_staleMs;
    int64_t m_capacity;
    std::vector<Entry> m_entries;
};

}  // namespace taluvar
