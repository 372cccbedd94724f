#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "core/wire/MediaFrame.h"

namespace taluvar {

// Microphone frames on their way to the brain, held until the brain has
// named the session ("session.created"): audio captured during the
// handshake then goes out after it, in capture order, instead of before the
// session exists or not at all. Frames arrive on the audio thread.
class AudioOutbox {
  public:
    using Send = std::function<void(const MediaFrame&)>;
    // A handshake that takes longer than this much audio loses the newest.
    static constexpr size_t maxHeldFrames = 1500;  // a minute of 40 ms chunks

    explicit AudioOutbox(Send send) : m_send(std::move(send)) {}

    // Any thread: passed on now once open, held before.
    void send(MediaFrame frame);
    // Passes on what was held, in order, then runs what waited for it; main thread.
    void open();
    // Nothing is passed on or held any more, and nothing waiting runs; any thread.
    void close();
    // Runs `after` once the frames held now are passed on: at once when open.
    void afterHeld(std::function<void()> after);
    [[nodiscard]] size_t held() const;

  private:
    mutable std::mutex m_lock;  // held while frames are passed on, so they keep their order
    Send m_send;
    bool m_open = false;
    bool m_closed = false;
    std::deque<MediaFrame> m_held;
    std::vector<std::function<void()>> m_after;
};

}  // namespace taluvar
