#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backends/x11/X11Extensions.h"
#include "client/platform/PlatformResult.h"

namespace taluvar {

// One xcb connection to the X server named by $DISPLAY (or a given name), with
// an atom cache, the server's extensions, and helpers that turn request errors
// into PlatformErrors.
//
// libxcb locks the connection itself: requests, replies and checked requests
// may come from several threads at once, and each reply reaches the thread
// that asked for it. What it cannot share is the event queue: only one thread
// may wait for events, and errors of unchecked requests land in that queue, so
// sync() and drainErrors() may report another thread's error. Hence each
// backend that waits on events keeps a connection of its own; the others share
// one (from the main thread and the execution queue) and use checked requests
// where an error matters.
class X11Connection {
  public:
    // Opens the connection; fails with a sentence naming the display.
    [[nodiscard]] static PlatformResult<std::shared_ptr<X11Connection>> open(
        std::optional<std::string> displayName = std::nullopt);

    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    [[nodiscard]] xcb_connection_t* get() const { return m_conn; }
    [[nodiscard]] xcb_screen_t* screen() const { return m_screen; }
    [[nodiscard]] xcb_window_t root() const { return m_screen->root; }
    [[nodiscard]] int screenNumber() const { return m_screenNumber; }
    [[nodiscard]] const std::string& displayName() const { return m_displayName; }

    // False once the server has gone away or the connection broke.
    [[nodiscard]] bool alive() const;
    // An error naming the display when the connection is broken, else nullopt.
    [[nodiscard]] std::optional<PlatformError> brokenError() const;

    // What the server offers this connection: asked for on the first call,
    // from whichever thread, and kept.
    [[nodiscard]] const X11Extensions& extensions();

    // Interns (and caches) an atom; XCB_ATOM_NONE when the server refuses.
    [[nodiscard]] xcb_atom_t atom(std::string_view name);

    // Waits for a checked request's answer: nullopt when it succeeded.
    [[nodiscard]] std::optional<PlatformError> check(xcb_void_cookie_t cookie, std::string_view what);
    // Round trip to the server: any error of an earlier unchecked request, or
    // a broken connection, comes back as the error.
    [[nodiscard]] PlatformStatus sync(std::string_view what);

    // Turns an X error into one sentence naming the request.
    [[nodiscard]] static PlatformError describe(const xcb_generic_error_t& error, std::string_view what);

    // Unchecked request errors that arrived as events since the last call.
    // Events other than errors are dropped; a connection that waits for events
    // must not call this.
    [[nodiscard]] std::optional<PlatformError> drainErrors(std::string_view what);

  private:
    X11Connection(xcb_connection_t* conn, xcb_screen_t* screen, int screenNumber, std::string displayName);

    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
    int m_screenNumber = 0;
    std::string m_displayName;
    std::once_flag m_probed;
    X11Extensions m_extensions;
    std::mutex m_atomLock;
    std::unordered_map<std::string, xcb_atom_t> m_atoms;
};

// Frees xcb replies.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

}  // namespace taluvar
