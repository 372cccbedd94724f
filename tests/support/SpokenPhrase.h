#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace taluvar::test {

// A phrase spoken by flite, with 0.3 s of quiet either side, as 24000 Hz mono
// samples; empty when flite or sox is missing or fails.
inline std::vector<int16_t> spokenPhrase(const std::string& phrase, const std::filesystem::path& dir) {
    auto wav = dir / "phrase.wav";
    auto raw = dir / "phrase.raw";
    std::string speak = "flite -voice rms -t '" + phrase + "' -o '" + wav.string() + "'";
    std::string convert = "sox '" + wav.string() + "' -r 24000 -c 1 -b 16 -e signed-integer -t raw '" +
                          raw.string() + "' pad 0.3 0.3";
    if (std::system(speak.c_str()) != 0 || std::system(convert.c_str()) != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

}  // namespace taluvar::test
