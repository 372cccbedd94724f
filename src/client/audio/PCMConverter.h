#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "client/platform/AudioInput.h"

namespace taluvar {

// Converts captured buffers of one input format to 24000 Hz mono 16-bit
// samples. The resampling position carries over from one buffer to the next,
// so consecutive buffers form one continuous stream.
class PCMConverter {
  public:
    static constexpr int64_t outputRate = 24000;

    // Absent when the format has no usable rate or channel count.
    [[nodiscard]] static std::optional<PCMConverter> make(int64_t sampleRate, int channels);

    [[nodiscard]] int64_t inputRate() const { return m_inputRate; }
    [[nodiscard]] int inputChannels() const { return m_channels; }
    [[nodiscard]] bool accepts(const AudioInputBuffer& buffer) const {
        return buffer.sampleRate == m_inputRate && buffer.channels == m_channels;
    }

    // Empty when the buffer is not in the input format or holds no frame.
    [[nodiscard]] std::vector<int16_t> convert(const AudioInputBuffer& buffer);

  private:
    PCMConverter(int64_t rate, int channels) : m_inputRate(rate), m_channels(channels) {}

    int64_t m_inputRate;
    int m_channels;
    // Position of the next output sample, in input frames from the start of the
    // next buffer (may be negative: between the last buffer's final frame and this one).
    double m_position = 0;
    std::optional<double> m_last;  // the previous buffer's final mono frame
};

}  // namespace taluvar
