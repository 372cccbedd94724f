#include "client/audio/AudioLevel.h"

#include <algorithm>
#include <cmath>

namespace taluvar::AudioLevel {

namespace {

double meanSquare(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) {
        double v = s / 32768.0;
        sum += v * v;
    }
    return sum / static_cast<double>(samples.size());
}

}  // namespace

double rms(const std::vector<int16_t>& samples) {
    if (samples.empty()) return 0;
    return std::sqrt(meanSquare(samples));
}

double level(const std::vector<int16_t>& samples) {
    if (samples.empty()) return 0;
    double ms = meanSquare(samples);
    if (!(ms > 0)) return 0;
    double dbfs = 20 * std::log10(std::sqrt(ms));
    return std::clamp((dbfs + 50) / 50, 0.0, 1.0);
}

}  // namespace taluvar::AudioLevel
