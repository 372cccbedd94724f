#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "client/platform/PlatformResult.h"

namespace taluvar {

// One buffer of captured audio, interleaved 16-bit samples.
struct AudioInputBuffer {
    int64_t sampleRate = 24000;
    int channels = 1;
    std::vector<int16_t> samples;
};

enum class MicrophonePermission { notDetermined, restricted, denied, authorized };

// The microphone. Buffers arrive on the audio thread, about framesPerBuffer at a time.
class AudioInput {
  public:
    virtual ~AudioInput() = default;
    [[nodiscard]] virtual MicrophonePermission permission() = 0;
    virtual PlatformStatus start(int64_t framesPerBuffer,
                                 std::function<void(const AudioInputBuffer&)> onBuffer) = 0;
    virtual void stop() = 0;
};

}  // namespace taluvar
