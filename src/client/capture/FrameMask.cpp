#include "client/capture/FrameMask.h"

#include <algorithm>

namespace taluvar {

std::vector<FrameMask::PixelRect> FrameMask::hidden(int64_t width, int64_t height) const {
    if (width < 1 || height < 1) return {};
    // Every edge cuts the frame into cells that each step covers wholly or not at all.
    std::vector<int64_t> xs{0, width}, ys{0, height};
    std::vector<Step> steps;
    steps.reserve(m_steps.size());
    for (const Step& s : m_steps) {
        int64_t x0 = std::clamp<int64_t>(s.rect[0], 0, width);
        int64_t x1 = std::clamp<int64_t>(s.rect[0] + s.rect[2], 0, width);
        int64_t y0 = std::clamp<int64_t>(s.rect[1], 0, height);
        int64_t y1 = std::clamp<int64_t>(s.rect[1] + s.rect[3], 0, height);
        if (x0 >= x1 || y0 >= y1) continue;
        steps.push_back({{x0, y0, x1, y1}, s.shown});  // corners from here on
        xs.insert(xs.end(), {x0, x1});
        ys.insert(ys.end(), {y0, y1});
    }
    for (auto* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    const size_t cols = xs.size() - 1, rows = ys.size() - 1;
    std::vector<char> shown(cols * rows, m_shownAtFirst ? 1 : 0);
    auto index = [](const std::vector<int64_t>& edges, int64_t v) {
        return static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), v) - edges.begin());
    };
    for (const Step& s : steps) {
        size_t c0 = index(xs, s.rect[0]), c1 = index(xs, s.rect[2]);
        size_t r0 = index(ys, s.rect[1]), r1 = index(ys, s.rect[3]);
        for (size_t r = r0; r < r1; ++r)
            std::fill_n(shown.begin() + static_cast<std::ptrdiff_t>(r * cols + c0), c1 - c0, s.shown);
    }
    std::vector<PixelRect> out;
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < cols;) {
            if (shown[r * cols + c]) {
                ++c;
                continue;
            }
            size_t end = c;
            while (end < cols && !shown[r * cols + end]) ++end;
            out.push_back({xs[c], ys[r], xs[end] - xs[c], ys[r + 1] - ys[r]});
            c = end;
        }
    }
    return out;
}

}  // namespace taluvar
