#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace taluvar {

// One binary WebSocket message: a 13-byte big-endian header, then the payload.
struct MediaFrame {
    enum class Kind : uint8_t { jpeg = 1, pcm16 = 2, voice = 3 };

    static constexpr size_t headerSize = 13;

    class DecodeError : public std::runtime_error {
      public:
        enum class Case { unknownKind, tooShort };

        [[nodiscard]] static DecodeError unknownKind(uint8_t kindByte);
        [[nodiscard]] static DecodeError tooShort(size_t size);

        [[nodiscard]] Case which() const { return m_case; }
        // The kind byte found; meaningful for unknownKind only.
        [[nodiscard]] uint8_t kindByte() const { return m_kindByte; }

        friend bool operator==(const DecodeError& a, const DecodeError& b) {
            return a.m_case == b.m_case && (a.m_case != Case::unknownKind || a.m_kindByte == b.m_kindByte);
        }

      private:
        DecodeError(Case c, uint8_t kindByte, const std::string& text)
            : std::runtime_error(text), m_case(c), m_kindByte(kindByte) {}

        Case m_case;
        uint8_t m_kindByte;
    };

    Kind kind = Kind::jpeg;
    double ts = 0;  // session-clock seconds
    uint32_t seq = 0;
    std::vector<uint8_t> payload;

    [[nodiscard]] std::vector<uint8_t> encoded() const;
    // Throws DecodeError.
    [[nodiscard]] static MediaFrame decode(std::span<const uint8_t> bytes);

    friend bool operator==(const MediaFrame&, const MediaFrame&) = default;
};

}  // namespace taluvar
