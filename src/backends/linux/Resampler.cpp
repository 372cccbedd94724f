#include "backends/linux/Resampler.h"

#include <cmath>

namespace taluvar::linux_backend {

namespace {
constexpr int tapCount = 31;
constexpr double cutoff = 7200.0 / 24000.0;  // cycles per input sample
}  // namespace

Resampler::Resampler() : m_taps(tapCount), m_history(tapCount, 0.0f) {
    const double pi = std::acos(-1.0);
    double sum = 0;
    for (int i = 0; i < tapCount; ++i) {
        double m = i - (tapCount - 1) / 2.0;
        double sinc = m == 0 ? 2 * cutoff : std::sin(2 * pi * cutoff * m) / (pi * m);
        double window = 0.54 - 0.46 * std::cos(2 * pi * i / (tapCount - 1));
        m_taps[i] = static_cast<float>(sinc * window);
        sum += m_taps[i];
    }
    for (auto& t : m_taps) t = static_cast<float>(t / sum);
}

std::vector<int16_t> Resampler::push(const std::vector<int16_t>& input) {
    // Filtered sample k (delayed by the filter's half length) uses inputs k-30..k;
    // one more is kept, because a pending output may still need the previous call's last input.
    std::vector<float> buf(m_history);
    buf.reserve(m_history.size() + input.size());
    for (int16_t s : input) buf.push_back(s);
    uint64_t firstIndex = m_inputCount - tapCount;  // input index of buf[0], may wrap below 0
    auto filtered = [&](uint64_t k) -> double {
        size_t end = static_cast<size_t>(k - firstIndex);  // buf index of input k
        double acc = 0;
        for (int t = 0; t < tapCount; ++t) acc += m_taps[t] * buf[end - t];
        return acc;
    };
    uint64_t lastInput = m_inputCount + input.size();  // one past the newest input
    std::vector<int16_t> out;
    while (true) {
        // Output n sits at input position 1.5 n: between filtered samples 3n/2 and 3n/2+1.
        uint64_t base = (3 * m_outputCount) / 2;
        bool half = (3 * m_outputCount) % 2 == 1;
        if (base + (half ? 1 : 0) >= lastInput) break;
        double v = half ? (filtered(base) + filtered(base + 1)) / 2 : filtered(base);
        v = std::fmax(-32768.0, std::fmin(32767.0, v));
        out.push_back(static_cast<int16_t>(std::lround(v)));
        ++m_outputCount;
    }
    m_inputCount = lastInput;
    size_t keep = tapCount;
    m_history.assign(buf.end() - static_cast<std::ptrdiff_t>(keep), buf.end());
    return out;
}

}  // namespace taluvar::linux_backend
