#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/platform/AudioOutput.h"

namespace taluvar {

// Plays the brain's spoken replies (24000 Hz mono 16-bit little-endian PCM)
// as one continuous stream, each payload right after the one before.
// Used from one thread at a time.
class VoicePlayer {
  public:
    explicit VoicePlayer(std::shared_ptr<AudioOutput> output);
    ~VoicePlayer();

    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    void play(const std::vector<uint8_t>& payload);
    // Drops what is scheduled and not yet played; the next payload plays at once.
    void flush();
    void stop();

    [[nodiscard]] bool started() const { return m_started; }

    std::function<void(double)> onLevel;

  private:
    std::shared_ptr<AudioOutput> m_output;
    bool m_started = false;
};

}  // namespace taluvar
