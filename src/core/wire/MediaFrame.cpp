#include "core/wire/MediaFrame.h"

#include <bit>

namespace taluvar {

MediaFrame::DecodeError MediaFrame::DecodeError::unknownKind(uint8_t kindByte) {
    return DecodeError(Case::unknownKind, kindByte,
                       "unknown media frame kind " + std::to_string(static_cast<unsigned>(kindByte)));
}

MediaFrame::DecodeError MediaFrame::DecodeError::tooShort(size_t size) {
    return DecodeError(Case::tooShort, 0,
                       "media frame too short: " + std::to_string(size) + " bytes, header needs " +
                           std::to_string(headerSize));
}

std::vector<uint8_t> MediaFrame::encoded() const {
    std::vector<uint8_t> out;
    out.reserve(headerSize + payload.size());
    out.push_back(static_cast<uint8_t>(kind));
    const auto tsBits = std::bit_cast<uint64_t>(ts);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(tsBits >> shift));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(seq >> shift));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

MediaFrame MediaFrame::decode(std::span<const uint8_t> bytes) {
    if (bytes.size() < headerSize) throw DecodeError::tooShort(bytes.size());
    const uint8_t kindByte = bytes[0];
    if (kindByte < 1 || kindByte > 3) throw DecodeError::unknownKind(kindByte);

    uint64_t tsBits = 0;
    for (size_t i = 1; i <= 8; ++i) tsBits = (tsBits << 8) | bytes[i];
    uint32_t seq = 0;
    for (size_t i = 9; i <= 12; ++i) seq = (seq << 8) | bytes[i];

    MediaFrame frame;
    frame.kind = static_cast<Kind>(kindByte);
    frame.ts = std::bit_cast<double>(tsBits);
    frame.seq = seq;
    frame.payload.assign(bytes.begin() + headerSize, bytes.end());
    return frame;
}

}  // namespace taluvar
