#pragma once

#include <memory>
#include <string>

#include "core/wire/MediaFrame.h"

namespace taluvar {

// What the voice operations need of the client session to the brain.
class VoiceSession {
  public:
    // Where microphone frames go; called from the audio capture thread.
    class FrameSink {
      public:
        virtual ~FrameSink() = default;
        // Seconds of the session's clock.
        [[nodiscard]] virtual double now() const = 0;
        // A frame that cannot be sent is dropped.
        virtual void send(const MediaFrame& frame) = 0;
    };

    virtual ~VoiceSession() = default;
    // A user stop no longer holds back commands.
    virtual void resumeInput() = 0;
    virtual void userStop() = 0;
    // "input.audio.end", after the audio sent so far.
    virtual void endAudio() = 0;
    // "live.start" naming the provider.
    virtual void startLive(const std::string& provider) = 0;
    // "live.stop"; spoken replies still queued are dropped.
    virtual void stopLive() = 0;
    [[nodiscard]] virtual std::shared_ptr<FrameSink> frameSink() = 0;
};

}  // namespace taluvar
