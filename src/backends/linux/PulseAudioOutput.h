#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "backends/linux/PulseLoop.h"
#include "client/platform/AudioOutput.h"

struct pa_stream;

namespace taluvar::linux_backend {

// The default sound sink, playing 24000 Hz mono float samples. Nothing here
// waits for the server: samples queue up in memory and the loop thread
// hands them over as the server asks for more.
class PulseAudioOutput final : public AudioOutput {
  public:
    PulseAudioOutput() = default;
    ~PulseAudioOutput() override;

    PlatformStatus start() override;
    void schedule(std::vector<float> samples) override;
    void flush() override;
    void stop() override;
    // Samples waiting in memory for the server.
    [[nodiscard]] size_t queuedSamples() const;

  private:
    void connectStream();  // loop thread, lock held
    void write();          // lock held
    void teardown();
    static void writable(pa_stream* stream, size_t bytes, void* self);

    std::unique_ptr<PulseLoop> m_loop;
    pa_stream* m_stream = nullptr;
    std::deque<float> m_queue;  // guarded by the loop lock
    bool m_dropping = false;    // guarded by the loop lock: a flood is being cut
};

}  // namespace taluvar::linux_backend
