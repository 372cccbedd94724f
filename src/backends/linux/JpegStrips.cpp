#include "backends/linux/JpegStrips.h"

#include <algorithm>

namespace taluvar::linux_backend {

namespace {

constexpr uint8_t SOF0 = 0xC0, SOF1 = 0xC1, DHT = 0xC4, SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DQT = 0xDB,
                  DRI = 0xDD, RST0 = 0xD0;

struct Parsed {
    size_t sofHeight = 0;  // offset of the frame header's height
    size_t sos = 0;        // offset of the scan header's marker
    size_t data = 0;       // entropy-coded data from here to the EOI
};

// Walks the header segments of a baseline JPEG as a libjpeg encoder writes it.
std::optional<Parsed> parse(std::span<const uint8_t> j) {
    if (j.size() < 4 || j[0] != 0xFF || j[1] != SOI || j[j.size() - 2] != 0xFF || j[j.size() - 1] != EOI)
        return std::nullopt;
    Parsed p;
    size_t at = 2;
    while (at + 4 <= j.size()) {
        if (j[at] != 0xFF) return std::nullopt;
        const uint8_t marker = j[at + 1];
        const size_t length = static_cast<size_t>(j[at + 2]) << 8 | j[at + 3];
        if (length < 2 || at + 2 + length > j.size() - 2) return std::nullopt;
        if (marker == SOS) {
            if (p.sofHeight == 0) return std::nullopt;
            p.sos = at;
            p.data = at + 2 + length;
            return p;
        }
        if (marker == SOF0 || marker == SOF1) {
            if (length < 8 || p.sofHeight != 0) return std::nullopt;
            p.sofHeight = at + 5;
        } else if (marker == DRI || (marker >= 0xC0 && marker <= 0xCF && marker != DHT)) {
            // Restart intervals of its own, or not a baseline sequential frame.
            return std::nullopt;
        } else if (marker != DQT && marker != DHT && (marker < 0xE0 || marker > 0xEF) && marker != 0xFE) {
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> JpegStrips::join(const std::vector<std::span<const uint8_t>>& strips,
                                                     uint16_t height, uint16_t mcusPerStrip) {
    if (strips.empty() || mcusPerStrip == 0) return std::nullopt;
    std::vector<Parsed> parsed;
    size_t total = 0;
    for (const auto& s : strips) {
        auto p = parse(s);
        if (!p) return std::nullopt;
        parsed.push_back(*p);
        total += s.size();
    }
    // Every header the same as the first's but for the height.
    const auto first = strips.front();
    const Parsed& f = parsed.front();
    for (size_t i = 1; i < strips.size(); ++i) {
        const auto s = strips[i];
        const Parsed& p = parsed[i];
        if (p.data != f.data || p.sofHeight != f.sofHeight) return std::nullopt;
        for (size_t k = 0; k < f.data; ++k) {
            if (k == f.sofHeight || k == f.sofHeight + 1) continue;
            if (s[k] != first[k]) return std::nullopt;
        }
    }

    std::vector<uint8_t> out;
    out.reserve(total + 6 + 2 * strips.size());
    out.insert(out.end(), first.begin(), first.begin() + static_cast<std::ptrdiff_t>(f.sos));
    out[f.sofHeight] = static_cast<uint8_t>(height >> 8);
    out[f.sofHeight + 1] = static_cast<uint8_t>(height & 0xFF);
    const uint8_t dri[] = {0xFF,
                           DRI,
                           0x00,
                           0x04,
                           static_cast<uint8_t>(mcusPerStrip >> 8),
                           static_cast<uint8_t>(mcusPerStrip & 0xFF)};
    out.insert(out.end(), std::begin(dri), std::end(dri));
    out.insert(out.end(), first.begin() + static_cast<std::ptrdiff_t>(f.sos),
               first.begin() + static_cast<std::ptrdiff_t>(f.data));
    for (size_t i = 0; i < strips.size(); ++i) {
        if (i > 0) {
            out.push_back(0xFF);
            out.push_back(static_cast<uint8_t>(RST0 + ((i - 1) & 7)));
        }
        // Each strip's coded data ends on a whole byte, as it must before a
        // restart marker.
        const auto s = strips[i];
        out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(parsed[i].data), s.end() - 2);
    }
    out.push_back(0xFF);
    out.push_back(EOI);
    return out;
}

}  // namespace taluvar::linux_backend
