#pragma once

#include <cstddef>
#include <vector>

#include "client/platform/PlatformResult.h"

namespace taluvar {

// The speaker, playing 24000 Hz mono float samples in the order scheduled.
class AudioOutput {
  public:
    // A minute of speech is the most a speaker keeps waiting: the oldest
    // samples make way for newer ones, so a flood of audio cannot fill memory.
    static constexpr size_t maxQueuedSamples = 24000 * 60;

    virtual ~AudioOutput() = default;
    virtual PlatformStatus start() = 0;
    // Plays right after whatever was scheduled before.
    virtual void schedule(std::vector<float> samples) = 0;
    // Drops everything scheduled and not yet played; stays ready to play.
    virtual void flush() = 0;
    virtual void stop() = 0;
};

}  // namespace taluvar
