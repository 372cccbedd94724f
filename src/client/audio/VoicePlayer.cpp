#include "client/audio/VoicePlayer.h"

#include <string>

#include "client/audio/AudioLevel.h"
#include "core/system/Log.h"

namespace taluvar {

VoicePlayer::VoicePlayer(std::shared_ptr<AudioOutput> output) : m_output(std::move(output)) {}

VoicePlayer::~VoicePlayer() = default;

void VoicePlayer::play(const std::vector<uint8_t>& payload) {
    size_t frames = payload.size() / 2;
    if (frames == 0) return;
    // Only the newest samples a speaker keeps are worth converting.
    size_t first = 0;
    if (frames > AudioOutput::maxQueuedSamples) {
        first = frames - AudioOutput::maxQueuedSamples;
        Log::write(LogCategory::audio, LogLevel::warning,
                   "voice playback dropped the first " + std::to_string(first / 24000) +
                       " s of a reply longer than a minute");
        frames = AudioOutput::maxQueuedSamples;
    }
    std::vector<int16_t> ints(frames);
    std::vector<float> floats(frames);
    for (size_t i = 0; i < frames; ++i) {
        const size_t at = 2 * (first + i);
        auto v = static_cast<int16_t>(static_cast<uint16_t>(payload[at] | (payload[at + 1] << 8)));
        ints[i] = v;
        floats[i] = static_cast<float>(v / 32768.0);
    }
    if (onLevel) onLevel(AudioLevel::level(ints));
    if (!m_started) {
        // A failed start drops this payload; the next one tries again.
        if (!m_output->start().ok()) return;
        m_started = true;
    }
    m_output->schedule(std::move(floats));
}

void VoicePlayer::flush() {
    if (m_started) m_output->flush();
}

void VoicePlayer::stop() {
    if (!m_started) return;
    m_output->stop();
    m_started = false;
}

}  // namespace taluvar
