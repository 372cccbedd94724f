#pragma once

#include <turbojpeg.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace taluvar::test {

// A JPEG decoded to BGRX rows, to look at what a frame shows.
struct DecodedJpeg {
    int width = 0, height = 0;
    std::vector<uint8_t> bgrx;

    [[nodiscard]] std::array<int, 3> rgb(int x, int y) const {
        const uint8_t* p = &bgrx[static_cast<size_t>((y * width + x) * 4)];
        return {p[2], p[1], p[0]};
    }

    // Nothing when the bytes are not a JPEG that decodes whole.
    [[nodiscard]] static std::optional<DecodedJpeg> of(const std::vector<uint8_t>& jpeg) {
        tjhandle h = tjInitDecompress();
        DecodedJpeg d;
        int sub = 0, space = 0;
        bool ok = tjDecompressHeader3(h, jpeg.data(), jpeg.size(), &d.width, &d.height, &sub, &space) == 0;
        if (ok) {
            d.bgrx.resize(static_cast<size_t>(d.width * d.height * 4));
            ok = tjDecompress2(h, jpeg.data(), jpeg.size(), d.bgrx.data(), d.width, 0, d.height, TJPF_BGRX,
                               0) == 0;
        }
        tjDestroy(h);
        if (!ok) return std::nullopt;
        return d;
    }
};

}  // namespace taluvar::test
