#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "backends/x11/X11Connection.h"
#include "client/platform/WindowList.h"

namespace taluvar {

// Top-level windows front-most first, in the server's own stacking order: the
// root's children, a window manager's frames named by the client window
// inside them (the one with WM_STATE), and shown override-redirect windows
// (menus, tooltips, notifications) among them, so popups block and are masked
// like any window. Owners come from _NET_WM_PID, overruled by the server's
// own record of the client's pid (X-Resource) where it has one; the layer
// from the window type.
namespace x11 {
// The client window found inside each window manager frame, so that a list
// looks only into frames it has not seen before. A cached client is checked
// against its parent on every use, and the cache dropped when one has moved.
struct FrameClientCache {
    struct Client {
        xcb_window_t window;
        xcb_window_t parent;
    };
    std::mutex mutex;
    std::map<xcb_window_t, Client> clients;  // by frame
};
class ListWatch;
}  // namespace x11

class X11WindowList final : public WindowList {
  public:
    explicit X11WindowList(std::shared_ptr<X11Connection> conn);
    ~X11WindowList() override;
    X11WindowList(const X11WindowList&) = delete;
    X11WindowList& operator=(const X11WindowList&) = delete;

    // The last list again while the server reports no change to what it was
    // read from, which capture asks for every changed frame.
    PlatformResult<std::vector<WindowInfo>> onScreenWindows() override;
    PlatformResult<std::vector<WindowInfo>> allWindows() override;

    // The front-most shown top-level window of the process, if any.
    [[nodiscard]] static std::optional<xcb_window_t> windowOf(X11Connection& conn, int32_t pid);

    // How many times the on-screen list was read from the server.
    [[nodiscard]] int64_t reads() const;

  private:
    std::shared_ptr<X11Connection> m_conn;
    x11::FrameClientCache m_frameClients;  // for the on-screen list
    mutable std::mutex m_watchLock;        // guards what follows, and the watch's event queue
    bool m_watchTried = false;
    std::unique_ptr<x11::ListWatch> m_watch;  // opened on the first on-screen list
    std::optional<std::vector<WindowInfo>> m_shown;
    int64_t m_reads = 0;
};

namespace x11 {
// Every top-level window, front-most first, with the entries it could read.
// With a cache, frames seen before are not looked into again.
[[nodiscard]] PlatformResult<std::vector<WindowInfo>> listWindows(X11Connection& conn, bool onScreenOnly,
                                                                  FrameClientCache* cache = nullptr);
}  // namespace x11

}  // namespace taluvar
