#include "backends/sim/SimJpegEncoder.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

// Not a real JPEG: a small deterministic record of what was encoded, so tests
// can tell frames apart and see the quality asked for.
class SimJpegEncoder final : public JpegEncoder {
  public:
    explicit SimJpegEncoder(StatePtr s) : m_s(std::move(s)) {}
    PlatformResult<std::vector<uint8_t>> encode(const uint8_t* bgra, int64_t width, int64_t height,
                                                int64_t bytesPerRow, double quality) override {
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("jpeg.encode", std::to_string(width) + "x" + std::to_string(height)))
                return *e;
        }
        if (bgra == nullptr || width < 1 || height < 1 || bytesPerRow < width * 4) {
            return PlatformError{"cannot encode an empty or malformed image"};
        }
        uint64_t hash = 1469598103934665603ull;
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width * 4; ++x) {
                hash = (hash ^ bgra[y * bytesPerRow + x]) * 1099511628211ull;
            }
        }
        std::vector<uint8_t> out = {0xFF, 0xD8};
        auto put = [&](uint64_t v) {
            for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put(static_cast<uint64_t>(width));
        put(static_cast<uint64_t>(height));
        put(static_cast<uint64_t>(quality * 1000));
        put(hash);
        out.push_back(0xFF);
        out.push_back(0xD9);
        return out;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<JpegEncoder> makeSimJpegEncoder(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimJpegEncoder>(std::move(state));
}

}  // namespace taluvar::sim
