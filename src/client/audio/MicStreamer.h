#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/audio/PCMChunker.h"
#include "client/audio/PCMConverter.h"
#include "client/platform/AudioInput.h"

namespace taluvar {

// The microphone as 40 ms chunks of 24000 Hz mono 16-bit little-endian PCM,
// with a level for every captured buffer. Chunks and levels are delivered on
// the audio thread.
class MicStreamer {
  public:
    explicit MicStreamer(std::shared_ptr<AudioInput> input);
    ~MicStreamer();

    MicStreamer(const MicStreamer&) = delete;
    MicStreamer& operator=(const MicStreamer&) = delete;

    [[nodiscard]] MicrophonePermission permission() const { return m_input->permission(); }

    // Does nothing when already running; a failure leaves the streamer stopped.
    [[nodiscard]] PlatformStatus start();
    // Hands the remainder out as one shorter chunk; does nothing when stopped.
    void stop();
    [[nodiscard]] bool running() const { return m_running; }

    // Set these before start(); they are called on the audio thread.
    std::function<void(const std::vector<uint8_t>&)> onChunk;
    std::function<void(double)> onLevel;

  private:
    // What the audio thread touches; it outlives the streamer while a buffer is in flight.
    struct Tap {
        std::optional<PCMConverter> converter;
        PCMChunker chunker;
        std::function<void(const std::vector<uint8_t>&)> onChunk;
        std::function<void(double)> onLevel;
        void handle(const AudioInputBuffer& buffer);
    };

    std::shared_ptr<AudioInput> m_input;
    std::shared_ptr<Tap> m_tap;
    bool m_running = false;
};

}  // namespace taluvar
