#include "client/capture/FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace taluvar {

void FrameScaler::taps(std::vector<Tap>& out, int64_t from, int64_t srcLength, int64_t outLength) {
    out.resize(static_cast<size_t>(outLength));
    double ratio = static_cast<double>(srcLength) / static_cast<double>(outLength);
    for (int64_t i = 0; i < outLength; ++i) {
        double pos =
            std::clamp((static_cast<double>(i) + 0.5) * ratio - 0.5, 0.0, static_cast<double>(srcLength - 1));
        auto i0 = static_cast<int64_t>(pos);
        int64_t i1 = std::min(i0 + 1, srcLength - 1);
        auto w = static_cast<uint32_t>(std::lround((pos - static_cast<double>(i0)) * 256));
        out[static_cast<size_t>(i)] = {from + i0, from + i1, std::min<uint32_t>(w, 256)};
    }
}

std::vector<uint8_t> FrameScaler::scale(const uint8_t* src, int64_t srcBpr, Area area, int64_t outWidth,
                                        int64_t outHeight) {
    std::vector<uint8_t> out(static_cast<size_t>(outWidth * outHeight * 4));
    if (outWidth == area.width && outHeight == area.height) {
        for (int64_t y = 0; y < outHeight; ++y) {
            std::memcpy(out.data() + y * outWidth * 4, src + (area.y + y) * srcBpr + area.x * 4,
                        static_cast<size_t>(outWidth * 4));
        }
        return out;
    }
    if (m_area.x != area.x || m_area.y != area.y || m_area.width != area.width ||
        m_area.height != area.height || m_outWidth != outWidth || m_outHeight != outHeight) {
        taps(m_cols, area.x, area.width, outWidth);
        taps(m_rows, area.y, area.height, outHeight);
        m_area = area;
        m_outWidth = outWidth;
        m_outHeight = outHeight;
    }
    uint8_t* o = out.data();
    for (const Tap& row : m_rows) {
        const uint8_t* r0 = src + row.index0 * srcBpr;
        const uint8_t* r1 = src + row.index1 * srcBpr;
        uint32_t wy = row.weight1;
        for (const Tap& col : m_cols) {
            const uint8_t* a = r0 + col.index0 * 4;
            const uint8_t* b = r0 + col.index1 * 4;
            const uint8_t* c = r1 + col.index0 * 4;
            const uint8_t* d = r1 + col.index1 * 4;
            uint32_t wx = col.weight1;
            for (int k = 0; k < 3; ++k) {
                uint32_t top = a[k] * (256 - wx) + b[k] * wx;
                uint32_t bottom = c[k] * (256 - wx) + d[k] * wx;
                o[k] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
            }
            o[3] = 0xFF;
            o += 4;
        }
    }
    return out;
}

}  // namespace taluvar
