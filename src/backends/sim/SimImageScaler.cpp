#include "backends/sim/SimImageScaler.h"

#include <algorithm>
#include <cmath>

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

// Plain bilinear filtering at pixel centres, as the real scaler does it.
class SimImageScaler final : public ImageScaler {
  public:
    explicit SimImageScaler(StatePtr s) : m_s(std::move(s)) {}
    PlatformStatus scale(const uint8_t* from, int64_t fromWidth, int64_t fromHeight, int64_t fromBytesPerRow,
                         uint8_t* to, int64_t toWidth, int64_t toHeight, int64_t toBytesPerRow) override {
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("image.scale",
                                     std::to_string(fromWidth) + "x" + std::to_string(fromHeight) + " to " +
                                         std::to_string(toWidth) + "x" + std::to_string(toHeight)))
                return *e;
        }
        if (from == nullptr || to == nullptr || fromWidth < 1 || fromHeight < 1 || toWidth < 1 ||
            toHeight < 1 || fromBytesPerRow < fromWidth * 4 || toBytesPerRow < toWidth * 4) {
            return PlatformError{"cannot scale an empty or malformed image"};
        }
        struct Tap {
            int64_t i0, i1;
            double w1;
        };
        auto taps = [](int64_t fromLength, int64_t toLength) {
            std::vector<Tap> out(static_cast<size_t>(toLength));
            double ratio = static_cast<double>(fromLength) / static_cast<double>(toLength);
            for (int64_t i = 0; i < toLength; ++i) {
                double pos = std::clamp((static_cast<double>(i) + 0.5) * ratio - 0.5, 0.0,
                                        static_cast<double>(fromLength - 1));
                auto i0 = static_cast<int64_t>(pos);
                out[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, fromLength - 1),
                                               pos - static_cast<double>(i0)};
            }
            return out;
        };
        auto cols = taps(fromWidth, toWidth), rows = taps(fromHeight, toHeight);
        for (int64_t y = 0; y < toHeight; ++y) {
            const Tap& r = rows[static_cast<size_t>(y)];
            const uint8_t* top = from + r.i0 * fromBytesPerRow;
            const uint8_t* bottom = from + r.i1 * fromBytesPerRow;
            uint8_t* out = to + y * toBytesPerRow;
            for (int64_t x = 0; x < toWidth; ++x) {
                const Tap& c = cols[static_cast<size_t>(x)];
                for (int64_t k = 0; k < 3; ++k) {
                    double t = top[c.i0 * 4 + k] * (1 - c.w1) + top[c.i1 * 4 + k] * c.w1;
                    double b = bottom[c.i0 * 4 + k] * (1 - c.w1) + bottom[c.i1 * 4 + k] * c.w1;
                    out[x * 4 + k] = static_cast<uint8_t>(std::lround(t * (1 - r.w1) + b * r.w1));
                }
                out[x * 4 + 3] = 0xFF;
            }
        }
        return {};
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<ImageScaler> makeSimImageScaler(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimImageScaler>(std::move(state));
}

}  // namespace taluvar::sim
