#include "client/capture/FrameGate.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "client/runtime/BandWorkers.h"

namespace taluvar {

std::vector<uint8_t> FrameGate::grid(const uint8_t* bytes, int64_t width, int64_t height, int64_t bytesPerRow,
                                     BandWorkers* workers) {
    if (bytes == nullptr || width < 1 || height < 1 || bytesPerRow < 4 * width) return {};
    std::vector<uint8_t> cells(static_cast<size_t>(cols * rows));
    std::array<int64_t, cols> xOffset{};
    for (int64_t c = 0; c < cols; ++c) xOffset[c] = 4 * std::min((width * c + width / 2) / cols, width - 1);
    auto sampleRows = [&](int64_t from, int64_t to) {
        for (int64_t r = from; r < to; ++r) {
            const uint8_t* row = bytes + bytesPerRow * std::min((height * r + height / 2) / rows, height - 1);
            for (int64_t c = 0; c < cols; ++c) {
                const uint8_t* px = row + xOffset[c];
                cells[r * cols + c] = static_cast<uint8_t>((29 * px[0] + 150 * px[1] + 77 * px[2]) >> 8);
            }
        }
    };
    if (workers == nullptr) {
        sampleRows(0, rows);
        return cells;
    }
    constexpr int bands = 16;  // rows / bands grid rows each, taken as threads come free
    // A changed frame's scale follows at once; an unchanged one costs the
    // helpers no more than this.
    constexpr std::chrono::microseconds scaleFollows{200};
    workers->run(
        bands, [&](int band) { sampleRows(rows * band / bands, rows * (band + 1) / bands); }, scaleFollows);
    return cells;
}

void FrameGate::hide(std::vector<uint8_t>& grid, const std::vector<std::array<int64_t, 4>>& rects,
                     int64_t width, int64_t height) {
    if (grid.size() != static_cast<size_t>(cols * rows) || rects.empty() || width < 1 || height < 1) return;
    // Where grid() samples a frame of this size; both rise with the cell.
    std::array<int64_t, cols> xs{};
    std::array<int64_t, rows> ys{};
    for (int64_t c = 0; c < cols; ++c) xs[c] = std::min((width * c + width / 2) / cols, width - 1);
    for (int64_t r = 0; r < rows; ++r) ys[r] = std::min((height * r + height / 2) / rows, height - 1);
    for (const auto& rect : rects) {
        auto c0 = std::lower_bound(xs.begin(), xs.end(), rect[0]) - xs.begin();
        auto c1 = std::lower_bound(xs.begin(), xs.end(), rect[0] + rect[2]) - xs.begin();
        auto r0 = std::lower_bound(ys.begin(), ys.end(), rect[1]) - ys.begin();
        auto r1 = std::lower_bound(ys.begin(), ys.end(), rect[1] + rect[3]) - ys.begin();
        if (c0 >= c1) continue;
        for (auto r = r0; r < r1; ++r)
            std::fill(grid.begin() + r * cols + c0, grid.begin() + r * cols + c1, 0);
    }
}

std::optional<std::array<int64_t, 4>> FrameGate::feed(std::vector<uint8_t> grid, int64_t width,
                                                      int64_t height) {
    auto result = compare(grid, width, height);
    m_last = std::move(grid);
    return result;
}

std::optional<std::array<int64_t, 4>> FrameGate::compare(const std::vector<uint8_t>& grid, int64_t width,
                                                         int64_t height) const {
    std::optional<std::array<int64_t, 4>> result;
    if (!m_last || m_last->size() != grid.size() || grid.size() != static_cast<size_t>(cols * rows)) {
        result = std::array<int64_t, 4>{0, 0, width, height};
    } else {
        int64_t minRow = rows, maxRow = -1, minCol = cols, maxCol = -1;
        const uint8_t* now = grid.data();
        const uint8_t* old = m_last->data();
        for (int64_t r = 0; r < rows; ++r) {
            const uint8_t* a = now + r * cols;
            const uint8_t* b = old + r * cols;
            // Most rows are unchanged: a branch-free pass over the row tells.
            int most = 0;
            for (int64_t c = 0; c < cols; ++c) most = std::max(most, std::abs(int(a[c]) - int(b[c])));
            if (most <= m_threshold) continue;
            minRow = std::min(minRow, r);
            maxRow = r;
            for (int64_t c = 0; c < cols; ++c) {
                if (std::abs(int(a[c]) - int(b[c])) <= m_threshold) continue;
                minCol = std::min(minCol, c);
                maxCol = std::max(maxCol, c);
            }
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
    return result;
}

}  // namespace taluvar
