#pragma once

#include <cstdint>
#include <vector>

namespace taluvar::linux_backend {

// 24000 Hz to 16000 Hz for the speech model: a low-pass filter below the new
// Nyquist frequency, then every 1.5th filtered sample. State carries across
// calls, so chunk boundaries leave no trace.
class Resampler {
  public:
    Resampler();
    [[nodiscard]] std::vector<int16_t> push(const std::vector<int16_t>& input);

  private:
    std::vector<float> m_taps;
    std::vector<float> m_history;  // the last `taps` input samples
    uint64_t m_inputCount = 0;     // input samples seen
    uint64_t m_outputCount = 0;    // output samples made
};

}  // namespace taluvar::linux_backend
