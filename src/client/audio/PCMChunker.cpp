#include "client/audio/PCMChunker.h"

namespace taluvar {

std::optional<PCMChunker> PCMChunker::make(int64_t chunkMs, int64_t sampleRate) {
    if (chunkMs < 20 || chunkMs > 40) return std::nullopt;
    // Rates beyond any audio device would overflow the product below.
    if (sampleRate < 1 || sampleRate > 100'000'000) return std::nullopt;
    int64_t samples = chunkMs * sampleRate / 1000;
    if (samples < 1) return std::nullopt;
    return PCMChunker(samples);
}

std::vector<std::vector<uint8_t>> PCMChunker::push(const std::vector<int16_t>& samples) {
    m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    std::vector<std::vector<uint8_t>> chunks;
    auto per = static_cast<size_t>(m_samplesPerChunk);
    size_t taken = 0;
    while (m_pending.size() - taken >= per) {
        chunks.push_back(littleEndian(m_pending.data() + taken, per));
        taken += per;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(taken));
    return chunks;
}

std::optional<std::vector<uint8_t>> PCMChunker::flush() {
    if (m_pending.empty()) return std::nullopt;
    auto out = littleEndian(m_pending);
    m_pending.clear();
    return out;
}

std::vector<uint8_t> PCMChunker::littleEndian(const int16_t* samples, size_t count) {
    std::vector<uint8_t> out(count * 2);
    for (size_t i = 0; i < count; ++i) {
        auto v = static_cast<uint16_t>(samples[i]);
        out[2 * i] = static_cast<uint8_t>(v & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return out;
}

}  // namespace taluvar
