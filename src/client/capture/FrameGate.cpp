#include "client/capture/FrameGate.h"

#include <algorithm>
#include <cstdlib>

namespace taluvar {

std::vector<uint8_t> FrameGate::grid(const uint8_t* bytes, int64_t width, int64_t height,
                                     int64_t bytesPerRow) {
    if (bytes == nullptr || width < 1 || height < 1 || bytesPerRow < 4 * width) return {};
    std::vector<uint8_t> cells(static_cast<size_t>(cols * rows));
    std::array<int64_t, cols> xOffset{};
    for (int64_t c = 0; c < cols; ++c) xOffset[c] = 4 * std::min((width * c + width / 2) / cols, width - 1);
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* row = bytes + bytesPerRow * std::min((height * r + height / 2) / rows, height - 1);
        for (int64_t c = 0; c < cols; ++c) {
            const uint8_t* px = row + xOffset[c];
            cells[r * cols + c] = static_cast<uint8_t>((29 * px[0] + 150 * px[1] + 77 * px[2]) >> 8);
        }
    }
    return cells;
}

std::optional<std::array<int64_t, 4>> FrameGate::feed(std::vector<uint8_t> grid, int64_t width,
                                                      int64_t height) {
    std::optional<std::array<int64_t, 4>> result;
    if (!m_last || m_last->size() != grid.size() || grid.size() != static_cast<size_t>(cols * rows)) {
        result = std::array<int64_t, 4>{0, 0, width, height};
    } else {
        int64_t minRow = rows, maxRow = -1, minCol = cols, maxCol = -1;
        const std::vector<uint8_t>& old = *m_last;
        for (size_t i = 0; i < grid.size(); ++i) {
            int d = std::abs(static_cast<int>(grid[i]) - static_cast<int>(old[i]));
            if (d <= m_threshold) continue;
            int64_t r = static_cast<int64_t>(i) / cols, c = static_cast<int64_t>(i) % cols;
            minRow = std::min(minRow, r);
            maxRow = std::max(maxRow, r);
            minCol = std::min(minCol, c);
            maxCol = std::max(maxCol, c);
        }
        if (maxRow >= 0) {
            double cw = static_cast<double>(width) / cols, ch = static_cast<double>(height) / rows;
            auto x = static_cast<int64_t>(cw * static_cast<double>(minCol));
            auto y = static_cast<int64_t>(ch * static_cast<double>(minRow));
            auto w = static_cast<int64_t>(cw * static_cast<double>(maxCol + 1)) - x;
            auto h = static_cast<int64_t>(ch * static_cast<double>(maxRow + 1)) - y;
            result = std::array<int64_t, 4>{x, y, w, h};
        }
    }
    m_last = std::move(grid);
    return result;
}

}  // namespace taluvar
