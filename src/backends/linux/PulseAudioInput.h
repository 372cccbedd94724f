#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "backends/linux/PulseLoop.h"
#include "client/platform/AudioInput.h"

struct pa_stream;

namespace taluvar::linux_backend {

// The default sound source, recorded as 24000 Hz mono 16-bit samples (the
// server converts whatever the device delivers) in 40 ms fragments. Buffers
// are delivered on the sound server loop's thread.
class PulseAudioInput final : public AudioInput {
  public:
    PulseAudioInput() = default;
    ~PulseAudioInput() override;

    [[nodiscard]] MicrophonePermission permission() override { return MicrophonePermission::authorized; }
    PlatformStatus start(int64_t framesPerBuffer,
                         std::function<void(const AudioInputBuffer&)> onBuffer) override;
    void stop() override;

  private:
    static void readable(pa_stream* stream, size_t bytes, void* self);
    static void streamState(pa_stream* stream, void* self);

    std::mutex m_mutex;  // start() and stop() from different threads
    std::unique_ptr<PulseLoop> m_loop;
    pa_stream* m_stream = nullptr;
    std::function<void(const AudioInputBuffer&)> m_onBuffer;
    bool m_oddByte = false;
    uint8_t m_lowByte = 0;
};

}  // namespace taluvar::linux_backend
