#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace taluvar {

// Cuts a stream of 16-bit samples into fixed little-endian chunks and keeps
// the remainder for the next push or the final flush.
class PCMChunker {
  public:
    // 40 ms at 24000 Hz: 960 samples a chunk.
    PCMChunker() = default;

    // Absent for a chunk length outside 20..40 ms or a rate that would give a
    // chunk of no samples; no chunker of fewer than one sample a chunk exists.
    [[nodiscard]] static std::optional<PCMChunker> make(int64_t chunkMs, int64_t sampleRate);

    [[nodiscard]] int64_t samplesPerChunk() const { return m_samplesPerChunk; }
    [[nodiscard]] const std::vector<int16_t>& pending() const { return m_pending; }

    [[nodiscard]] std::vector<std::vector<uint8_t>> push(const std::vector<int16_t>& samples);
    // The pending samples as one shorter chunk; absent when nothing is pending.
    [[nodiscard]] std::optional<std::vector<uint8_t>> flush();

    [[nodiscard]] static std::vector<uint8_t> littleEndian(const int16_t* samples, size_t count);
    [[nodiscard]] static std::vector<uint8_t> littleEndian(const std::vector<int16_t>& samples) {
        return littleEndian(samples.data(), samples.size());
    }

  private:
    explicit PCMChunker(int64_t samplesPerChunk) : m_samplesPerChunk(samplesPerChunk) {}

    int64_t m_samplesPerChunk = 960;
    std::vector<int16_t> m_pending;
};

}  // namespace taluvar
