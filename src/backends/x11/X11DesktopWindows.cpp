#include "backends/x11/X11DesktopWindows.h"

#include <poll.h>

#include <cstring>
#include <set>
#include <vector>

#include "backends/x11/X11WindowList.h"

namespace taluvar {

namespace {

std::optional<xcb_window_t> activeWindow(X11Connection& conn) {
    auto cookie =
        xcb_get_property(conn.get(), 0, conn.root(), conn.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(conn.get(), cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    xcb_window_t w = *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
    if (w == XCB_WINDOW_NONE) return std::nullopt;
    return w;
}

std::optional<int32_t> ownerOf(X11Connection& conn, xcb_window_t window) {
    auto list = x11::listWindows(conn, false);
    if (!list) return std::nullopt;
    for (const auto& w : list.value()) {
        if (w.number && static_cast<xcb_window_t>(*w.number) == window) return w.ownerPid;
    }
    return std::nullopt;
}

// The process's ordinary top-level windows, front-most first, shown or not.
std::vector<xcb_window_t> windowsOf(X11Connection& conn, int32_t pid) {
    std::vector<xcb_window_t> out;
    auto list = x11::listWindows(conn, false);
    if (!list) return out;
    for (const auto& w : list.value()) {
        if (w.ownerPid == pid && w.number && (!w.layer || *w.layer == 0))
            out.push_back(static_cast<xcb_window_t>(*w.number));
    }
    return out;
}

void sendClientMessage(X11Connection& conn, xcb_window_t to, xcb_window_t about, xcb_atom_t type,
                       std::initializer_list<uint32_t> data, uint32_t mask) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = about;
    ev.type = type;
    size_t i = 0;
    for (uint32_t d : data) ev.data.data32[i++] = d;
    xcb_send_event(conn.get(), 0, to, mask, reinterpret_cast<const char*>(&ev));
}

bool acceptsDelete(X11Connection& conn, xcb_window_t w) {
    auto cookie = xcb_get_property(conn.get(), 0, w, conn.atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 0, 32);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(conn.get(), cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM) return false;
    auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(reply.get()));
    int n = xcb_get_property_value_length(reply.get()) / 4;
    xcb_atom_t del = conn.atom("WM_DELETE_WINDOW");
    for (int i = 0; i < n; ++i) {
        if (atoms[i] == del) return true;
    }
    return false;
}

constexpr uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
constexpr uint32_t sourcePager = 2;  // the request comes from a tool acting for the user

}  // namespace

PlatformResult<std::shared_ptr<X11DesktopWindows>> X11DesktopWindows::create(
    std::optional<std::string> displayName) {
    auto conn = X11Connection::open(displayName);
    if (!conn) return conn.error();
    return std::shared_ptr<X11DesktopWindows>(new X11DesktopWindows(conn.value(), std::move(displayName)));
}

X11DesktopWindows::X11DesktopWindows(std::shared_ptr<X11Connection> conn,
                                     std::optional<std::string> displayName)
    : m_conn(std::move(conn)), m_displayName(std::move(displayName)) {}

X11DesktopWindows::~X11DesktopWindows() {
    m_stop = true;
    if (m_watcher.joinable()) m_watcher.join();
}

bool X11DesktopWindows::hasWindowManager() {
    auto cookie = xcb_get_property(m_conn->get(), 0, m_conn->root(), m_conn->atom("_NET_SUPPORTING_WM_CHECK"),
                                   XCB_ATOM_WINDOW, 0, 1);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_conn->get(), cookie, nullptr));
    return reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply.get()) >= 4;
}

std::optional<int32_t> X11DesktopWindows::activeWindowPid() {
    std::lock_guard lock(m_lock);
    auto w = activeWindow(*m_conn);
    if (!w) return std::nullopt;
    return ownerOf(*m_conn, *w);
}

PlatformStatus X11DesktopWindows::activate(int32_t pid) {
    std::lock_guard lock(m_lock);
    if (auto e = m_conn->brokenError()) return *e;
    auto windows = windowsOf(*m_conn, pid);
    if (windows.empty())
        return PlatformError{"process " + std::to_string(pid) + " has no window to activate"};
    xcb_window_t w = windows.front();
    if (hasWindowManager()) {
        sendClientMessage(*m_conn, m_conn->root(), w, m_conn->atom("_NET_ACTIVE_WINDOW"),
                          {sourcePager, XCB_CURRENT_TIME, 0}, rootMask);
    } else {
        uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_map_window(m_conn->get(), w);
        xcb_configure_window(m_conn->get(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(m_conn->get(), XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    }
    return m_conn->sync("activating a window");
}

PlatformStatus X11DesktopWindows::close(int32_t pid) {
    std::lock_guard lock(m_lock);
    if (auto e = m_conn->brokenError()) return *e;
    auto windows = windowsOf(*m_conn, pid);
    if (windows.empty()) return PlatformError{"process " + std::to_string(pid) + " has no window to close"};
    bool wm = hasWindowManager();
    size_t asked = 0;
    for (xcb_window_t w : windows) {
        if (wm) {
            sendClientMessage(*m_conn, m_conn->root(), w, m_conn->atom("_NET_CLOSE_WINDOW"),
                              {XCB_CURRENT_TIME, sourcePager}, rootMask);
            ++asked;
        } else if (acceptsDelete(*m_conn, w)) {
            sendClientMessage(*m_conn, w, w, m_conn->atom("WM_PROTOCOLS"),
                              {m_conn->atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME}, XCB_EVENT_MASK_NO_EVENT);
            ++asked;
        }
    }
    if (asked == 0)
        return PlatformError{"the windows of process " + std::to_string(pid) + " cannot be asked to close"};
    return m_conn->sync("asking windows to close");
}

void X11DesktopWindows::watchActiveWindow(std::function<void(int32_t pid)> onChange) {
    {
        std::lock_guard lock(m_watchLock);
        if (!m_onActive) m_onActive = std::move(onChange);
    }
    startWatching();
}

void X11DesktopWindows::watchNewWindows(std::function<void(int32_t pid)> onNew) {
    {
        std::lock_guard lock(m_watchLock);
        if (!m_onNew) m_onNew = std::move(onNew);
    }
    startWatching();
}

void X11DesktopWindows::startWatching() {
    std::lock_guard lock(m_watchLock);
    if (m_watcher.joinable()) return;
    auto conn = X11Connection::open(m_displayName);
    if (!conn) return;
    m_watcher = std::thread([this, conn = conn.value()] {
        uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(conn->get(), conn->root(), XCB_CW_EVENT_MASK, &mask);
        xcb_atom_t active = conn->atom("_NET_ACTIVE_WINDOW");
        xcb_atom_t clients = conn->atom("_NET_CLIENT_LIST");
        xcb_flush(conn->get());
        // The processes that show a window now are not new.
        std::set<int32_t> owners;
        auto ownersNow = [&] {
            std::set<int32_t> out;
            if (auto list = x11::listWindows(*conn, false)) {
                for (const auto& w : list.value())
                    if (w.ownerPid && *w.ownerPid > 0) out.insert(*w.ownerPid);
            }
            return out;
        };
        owners = ownersNow();
        pollfd pfd{xcb_get_file_descriptor(conn->get()), POLLIN, 0};
        while (!m_stop && conn->alive()) {
            bool activeChanged = false, clientsChanged = false;
            while (auto* ev = xcb_poll_for_event(conn->get())) {
                if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const xcb_atom_t atom = reinterpret_cast<xcb_property_notify_event_t*>(ev)->atom;
                    activeChanged = activeChanged || atom == active;
                    clientsChanged = clientsChanged || atom == clients;
                }
                std::free(ev);
            }
            std::function<void(int32_t)> onActive, onNew;
            {
                std::lock_guard callbacks(m_watchLock);
                onActive = m_onActive;
                onNew = m_onNew;
            }
            if (clientsChanged) {
                std::set<int32_t> now = ownersNow();
                for (int32_t pid : now)
                    if (!owners.count(pid) && onNew) onNew(pid);
                owners = std::move(now);
            }
            if (activeChanged && onActive) {
                if (auto w = activeWindow(*conn)) {
                    if (auto pid = ownerOf(*conn, *w)) onActive(*pid);
                }
            }
            // Wakes up now and then to notice the stop flag.
            poll(&pfd, 1, 200);
        }
    });
}

}  // namespace taluvar
