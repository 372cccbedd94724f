#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "backends/x11/X11Connection.h"
#include "client/input/PostedEvents.h"
#include "client/platform/InputMonitor.h"
#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar {

// Listens to XInput2 raw events on the root window, on a connection of its
// own read by a thread of its own, and hands each event to the main thread.
// An event carries the agent's own tag when its source device is an XTEST
// device and it matches an event this process posted (`posted`, filled by
// the injectors): every XTest client shares those devices, and the others'
// input is the user's.
class X11InputMonitor final : public InputMonitor {
  public:
    X11InputMonitor(std::shared_ptr<MainThreadDispatcher> dispatcher, std::shared_ptr<PostedEvents> posted);
    ~X11InputMonitor() override;

    PlatformStatus start(std::function<void(const MonitoredEvent&)> onEvent) override;
    bool setOnEventNow(std::function<void(const MonitoredEvent&)> onEvent) override;
    void reenable() override;
    void stop() override;

  private:
    struct Shared;
    void run(std::shared_ptr<Shared> shared);
    void refreshXTestDevices();
    PlatformStatus selectEvents();

    std::shared_ptr<MainThreadDispatcher> m_dispatcher;
    std::shared_ptr<PostedEvents> m_posted;
    std::shared_ptr<X11Connection> m_conn;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
    std::set<uint16_t> m_xtestDevices;  // read by the thread only, after start
    uint8_t m_xinputOpcode = 0;
    int m_buttonsDown = 0;  // bit n-1 for X button n
    std::mutex m_lock;
    std::mutex m_nowLock;  // held while the thread calls m_onEventNow
    std::function<void(const MonitoredEvent&)> m_onEventNow;
};

}  // namespace taluvar
