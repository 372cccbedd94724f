#include "client/audio/PCMConverter.h"

#include <cmath>

namespace taluvar {

std::optional<PCMConverter> PCMConverter::make(int64_t sampleRate, int channels) {
    if (sampleRate < 1 || sampleRate > 10'000'000 || channels < 1 || channels > 64) return std::nullopt;
    return PCMConverter(sampleRate, channels);
}

std::vector<int16_t> PCMConverter::convert(const AudioInputBuffer& buffer) {
    if (!accepts(buffer)) return {};
    size_t frames = buffer.samples.size() / static_cast<size_t>(m_channels);
    if (frames == 0) return {};

    std::vector<double> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < m_channels; ++c) sum += buffer.samples[f * static_cast<size_t>(m_channels) + c];
        mono[f] = sum / m_channels;
    }
    auto toSample = [](double v) {
        return static_cast<int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v))));
    };

    std::vector<int16_t> out;
    if (m_inputRate == outputRate) {
        out.reserve(frames);
        for (double v : mono) out.push_back(toSample(v));
        return out;
    }
    // Linear interpolation; the frame before index 0 is the last buffer's final frame.
    double step = static_cast<double>(m_inputRate) / outputRate;
    out.reserve(static_cast<size_t>(static_cast<double>(frames) / step) + 2);
    auto at = [&](double i) -> double {
        if (i < 0) return m_last.value_or(mono[0]);
        return mono[static_cast<size_t>(i)];
    };
    double pos = m_position;
    while (pos <= static_cast<double>(frames - 1)) {
        double base = std::floor(pos);
        double frac = pos - base;
        double a = at(base);
        double b = base + 1 <= static_cast<double>(frames - 1) ? at(base + 1) : a;
        out.push_back(toSample(a + (b - a) * frac));
        pos += step;
    }
    m_position = pos - static_cast<double>(frames);
    m_last = mono.back();
    return out;
}

}  // namespace taluvar
