#pragma once

#include <cstdint>
#include <vector>

namespace taluvar {

// Crops a 32-bit BGRX image to a rectangle of its pixels and scales that to
// the requested size with bilinear filtering. Platform capture backends use
// it to honour a stream's size and source rectangle.
class FrameScaler {
  public:
    struct Area {
        int64_t x = 0, y = 0, width = 0, height = 0;
    };

    // `area` must lie inside the source; the result has outWidth * 4 bytes a row.
    [[nodiscard]] std::vector<uint8_t> scale(const uint8_t* src, int64_t srcBytesPerRow, Area area,
                                             int64_t outWidth, int64_t outHeight);

  private:
    struct Tap {
        int64_t index0, index1;  // source column or row
        uint32_t weight1;        // of index1, in 1/256
    };
    static void taps(std::vector<Tap>& out, int64_t from, int64_t srcLength, int64_t outLength);

    // Kept between calls: the tables only change with the sizes.
    std::vector<Tap> m_cols, m_rows;
    Area m_area;
    int64_t m_outWidth = 0, m_outHeight = 0;
};

}  // namespace taluvar
