#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace taluvar {

// What this process posted as system-wide input in the last moments, so the
// input tap can tell its own events from those of another injector on the
// same virtual device (a VNC server, an on-screen keyboard, xdotool). The
// poster notes each event as it posts it; the tap consumes one entry per
// event it sees; an event without an entry is the user's. Safe from any
// thread.
class PostedEvents {
  public:
    enum class Kind { keyDown, keyUp, buttonDown, buttonUp, motion };

    // Key codes and buttons in the backend's own numbering; motion in root
    // pixels. A seen event without an axis matches any value on it.
    struct Event {
        Kind kind = Kind::motion;
        uint32_t code = 0;  // key code or button; 0 for motion
        std::optional<int32_t> x, y;

        friend bool operator==(const Event&, const Event&) = default;
    };

    using UptimeSource = std::function<uint64_t()>;  // monotonic nanoseconds

    // How long a posted event waits for the tap to see it.
    static constexpr std::chrono::milliseconds defaultLifetime{2000};
    // Beyond this many unconsumed entries the oldest are dropped.
    static constexpr size_t capacity = 4096;

    PostedEvents();
    explicit PostedEvents(UptimeSource uptime, std::chrono::milliseconds lifetime = defaultLifetime);

    void note(const Event& posted);
    // Takes the oldest live entry the seen event matches; false when none does.
    [[nodiscard]] bool consume(const Event& seen);
    // Live entries not consumed yet.
    [[nodiscard]] size_t pending() const;

  private:
    struct Entry {
        Event event;
        uint64_t atNanos;
    };
    void dropExpired(uint64_t now);

    UptimeSource m_uptime;
    uint64_t m_lifetimeNanos;
    mutable std::mutex m_lock;
    std::deque<Entry> m_entries;
};

}  // namespace taluvar
