#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "backends/linux/DesktopWindows.h"
#include "backends/x11/X11Connection.h"

namespace taluvar {

// The active window and the polite raise and close requests of EWMH
// (_NET_ACTIVE_WINDOW, _NET_CLOSE_WINDOW), with ICCCM's WM_DELETE_WINDOW and a
// plain raise and focus where no window manager runs. Requests go over a
// connection of its own; watching the active window takes another.
class X11DesktopWindows final : public linux_backend::DesktopWindows {
  public:
    [[nodiscard]] static PlatformResult<std::shared_ptr<X11DesktopWindows>> create(
        std::optional<std::string> displayName = std::nullopt);
    ~X11DesktopWindows() override;

    std::optional<int32_t> activeWindowPid() override;
    PlatformStatus activate(int32_t pid) override;
    PlatformStatus close(int32_t pid) override;
    void watchActiveWindow(std::function<void(int32_t pid)> onChange) override;
    void watchNewWindows(std::function<void(int32_t pid)> onNew) override;

  private:
    explicit X11DesktopWindows(std::shared_ptr<X11Connection> conn, std::optional<std::string> displayName);
    [[nodiscard]] bool hasWindowManager();
    // One thread watches the root window for both.
    void startWatching();

    std::shared_ptr<X11Connection> m_conn;
    std::optional<std::string> m_displayName;
    std::mutex m_lock;  // one request sequence at a time on m_conn
    std::atomic<bool> m_stop{false};
    std::mutex m_watchLock;
    std::function<void(int32_t pid)> m_onActive;
    std::function<void(int32_t pid)> m_onNew;
    std::thread m_watcher;
};

}  // namespace taluvar
