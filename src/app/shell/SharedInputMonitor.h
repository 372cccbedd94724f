#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "client/platform/InputMonitor.h"

namespace taluvar {

// One listen-only input monitor for several listeners, such as the session's
// input tap and the popover panel's outside-click watch: the platform's
// monitor runs while any listener does, and each event reaches every
// listener. Main thread only, like the monitor's events, except for the
// events handed over on the monitor's own thread.
class SharedInputMonitor : public std::enable_shared_from_this<SharedInputMonitor> {
  public:
    [[nodiscard]] static std::shared_ptr<SharedInputMonitor> over(std::shared_ptr<InputMonitor> monitor);

    // A monitor of its own for one listener.
    [[nodiscard]] std::shared_ptr<InputMonitor> listener();
    ~SharedInputMonitor();
    SharedInputMonitor(const SharedInputMonitor&) = delete;
    SharedInputMonitor& operator=(const SharedInputMonitor&) = delete;

    [[nodiscard]] size_t listening() const { return m_listeners.size(); }

  private:
    class Listener;
    explicit SharedInputMonitor(std::shared_ptr<InputMonitor> monitor) : m_monitor(std::move(monitor)) {}

    PlatformStatus add(uint64_t id, std::function<void(const MonitoredEvent&)> onEvent);
    void remove(uint64_t id);
    void deliver(const MonitoredEvent& event);
    bool setNow(uint64_t id, std::function<void(const MonitoredEvent&)> onEvent);

    std::shared_ptr<InputMonitor> m_monitor;
    std::map<uint64_t, std::function<void(const MonitoredEvent&)>> m_listeners;
    uint64_t m_nextID = 1;
    // Read on the monitor's thread, under the lock, while it calls them.
    std::mutex m_nowLock;
    std::map<uint64_t, std::function<void(const MonitoredEvent&)>> m_now;
    bool m_nowInstalled = false;
};

}  // namespace taluvar
