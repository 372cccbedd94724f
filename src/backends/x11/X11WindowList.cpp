#include "backends/x11/X11WindowList.h"

#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <string>
#include <thread>

namespace taluvar {

namespace x11 {

namespace {

struct PendingWindow {
    xcb_window_t id;
    bool overrideRedirect;
    xcb_get_window_attributes_cookie_t attrs;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t type;
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t opacity;
    xcb_get_property_cookie_t extents;
    xcb_res_query_client_ids_cookie_t clientPid;
    std::optional<xcb_window_t> cachedParent;
    xcb_query_tree_cookie_t tree;  // asked only for a cached client
};

}  // namespace

// A connection of the list's own that selects the events telling when a list
// read on it has gone out of date: every window the list reads is selected
// before the first request about it, so the server reports any change made
// after that read as an event. (Only an override-redirect flag set on a shown
// window goes unreported; it takes effect when the window is shown again,
// which is reported.) A thread of its own takes every event as it comes, so
// that none piles up between lists, however long apart.
class ListWatch {
  public:
    explicit ListWatch(std::shared_ptr<X11Connection> conn) : m_conn(std::move(conn)) {
        for (const char* name :
             {"_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_WINDOW_OPACITY",
              "_NET_FRAME_EXTENTS", "WM_STATE", "_NET_SUPPORTING_WM_CHECK"})
            m_atoms.push_back(m_conn->atom(name));
        m_atoms.push_back(XCB_ATOM_WM_CLASS);
        m_markAtom = m_conn->atom("TALUVAR_WINDOW_LIST_MARK");
        if (m_markAtom == XCB_ATOM_NONE) return;
        xcb_connection_t* c = m_conn->get();
        // A window nobody sees, whose property changes mark a point in the event stream.
        m_mark = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        m_usable = !m_conn->check(xcb_create_window_checked(c, 0, m_mark, m_conn->root(), -1, -1, 1, 1, 0,
                                                            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                                            XCB_CW_EVENT_MASK, &mask),
                                  "making the window list's mark");
        if (!m_usable) return;
        select(m_conn->root(), true);
        xcb_flush(c);
        m_thread = std::thread([this] { run(); });
    }
    ~ListWatch() {
        if (!m_usable) return;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        mark();
        m_thread.join();
        xcb_destroy_window(m_conn->get(), m_mark);
        xcb_flush(m_conn->get());
    }
    ListWatch(const ListWatch&) = delete;
    ListWatch& operator=(const ListWatch&) = delete;

    [[nodiscard]] X11Connection& conn() const { return *m_conn; }
    // False when the server would not make the mark; the watch then tells nothing.
    [[nodiscard]] bool usable() const { return m_usable; }

    // children: whether what the window holds counts too (the root, frames).
    void select(xcb_window_t window, bool children) const {
        uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (children) mask |= XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn->get(), window, XCB_CW_EVENT_MASK, &mask);
    }

    // Whether anything a list depends on changed since the last call or the
    // last forget(). One round trip: every event for what the server did
    // before the mark has been taken once the mark comes back.
    [[nodiscard]] bool changed() {
        const uint64_t mine = mark();
        std::unique_lock lock(m_mutex);
        // A mark that never comes back counts as a change, so the list is read afresh.
        const bool back = m_arrived.wait_for(lock, markWait, [&] { return m_marksSeen >= mine || m_ended; });
        const bool any = m_changed || m_ended || !back;
        m_changed = false;
        return any;
    }

    // Before a read: what the events so far told is in it.
    void forget() {
        std::lock_guard lock(m_mutex);
        m_changed = false;
    }

  private:
    uint64_t mark() {
        uint64_t n;
        {
            std::lock_guard lock(m_mutex);
            n = ++m_marksSent;
        }
        xcb_change_property(m_conn->get(), XCB_PROP_MODE_APPEND, m_mark, m_markAtom, XCB_ATOM_CARDINAL, 32, 0,
                            nullptr);
        xcb_flush(m_conn->get());
        return n;
    }

    void run() {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_conn->get())) {
            const bool isMark = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                                reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == m_mark;
            const bool counts = !isMark && matters(*event);
            std::free(event);
            std::lock_guard lock(m_mutex);
            if (isMark) {
                ++m_marksSeen;
                m_arrived.notify_all();
            }
            m_changed = m_changed || counts;
            if (m_stopping && m_marksSeen >= m_marksSent) return;
        }
        // The connection broke.
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_arrived.notify_all();
    }

    // Errors too: a window gone while it was being selected.
    [[nodiscard]] bool matters(const xcb_generic_event_t& event) const {
        switch (event.response_type & 0x7F) {
            case XCB_PROPERTY_NOTIFY: {
                xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t&>(event).atom;
                return std::find(m_atoms.begin(), m_atoms.end(), atom) != m_atoms.end();
            }
            case XCB_MAPPING_NOTIFY:  // the keyboard's, sent to every client
                return false;
            default:
                return true;
        }
    }

    static constexpr std::chrono::seconds markWait{1};

    std::shared_ptr<X11Connection> m_conn;
    bool m_usable = false;
    std::vector<xcb_atom_t> m_atoms;  // the properties a list reads
    xcb_atom_t m_markAtom = XCB_ATOM_NONE;
    xcb_window_t m_mark = XCB_NONE;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    uint64_t m_marksSent = 0;
    uint64_t m_marksSeen = 0;
    bool m_changed = true;  // nothing read yet
    bool m_ended = false;
    bool m_stopping = false;
    std::thread m_thread;
};

namespace {

xcb_get_property_cookie_t askWmCheck(X11Connection& conn, xcb_window_t window) {
    return xcb_get_property(conn.get(), 0, window, conn.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0,
                            1);
}

std::optional<xcb_window_t> wmCheckReply(X11Connection& conn, xcb_get_property_cookie_t cookie) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(conn.get(), cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Only a live window manager counts; a stale check window outlives its
// manager. Asked in two steps that ride along with the stack's own requests.
class WindowManagerCheck {
  public:
    WindowManagerCheck(X11Connection& conn, const ListWatch* watch)
        : m_conn(conn), m_watch(watch), m_root(askWmCheck(conn, conn.root())) {}
    ~WindowManagerCheck() {
        // A list given up halfway leaves no reply queued on the connection.
        if (!m_askedSelf) xcb_discard_reply(m_conn.get(), m_root.sequence);
        if (m_check && !m_answered) xcb_discard_reply(m_conn.get(), m_self.sequence);
    }
    WindowManagerCheck(const WindowManagerCheck&) = delete;
    WindowManagerCheck& operator=(const WindowManagerCheck&) = delete;

    // Once the root's answer may have arrived: asks the check window about itself.
    void askSelf() {
        m_askedSelf = true;
        m_check = wmCheckReply(m_conn, m_root);
        if (m_check && m_watch) m_watch->select(*m_check, false);
        if (m_check) m_self = askWmCheck(m_conn, *m_check);
    }
    bool runs() {
        if (!m_check) return false;
        m_answered = true;
        return wmCheckReply(m_conn, m_self) == m_check;
    }

  private:
    X11Connection& m_conn;
    const ListWatch* m_watch;
    xcb_get_property_cookie_t m_root;
    xcb_get_property_cookie_t m_self{};
    std::optional<xcb_window_t> m_check;
    bool m_askedSelf = false;
    bool m_answered = false;
};

xcb_get_property_cookie_t askWmState(X11Connection& conn, xcb_window_t w) {
    return xcb_get_property(conn.get(), 0, w, conn.atom("WM_STATE"), XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
}

// Whether the window is a client the window manager looks after: WM_STATE
// set, and not withdrawn.
bool isManagedClient(X11Connection& conn, xcb_get_property_cookie_t cookie) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(conn.get(), cookie, nullptr));
    if (!reply || reply->type != conn.atom("WM_STATE") || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4) {
        return false;
    }
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) != XCB_ICCCM_WM_STATE_WITHDRAWN;
}

using FrameClient = FrameClientCache::Client;

// The client window inside each frame: the first window with WM_STATE, level
// by level, a few levels deep. XCB_NONE where there is none.
std::vector<FrameClient> clientsInFrames(X11Connection& conn, const std::vector<xcb_window_t>& frames,
                                         const ListWatch* watch) {
    constexpr int maxDepth = 3;
    xcb_connection_t* c = conn.get();
    std::vector<FrameClient> clients(frames.size(), FrameClient{XCB_NONE, XCB_NONE});
    std::vector<std::vector<xcb_window_t>> level(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) level[i] = {frames[i]};
    for (int depth = 0; depth < maxDepth; ++depth) {
        std::vector<std::vector<xcb_query_tree_cookie_t>> trees(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            for (xcb_window_t w : level[i]) trees[i].push_back(xcb_query_tree(c, w));
        }
        std::vector<std::vector<xcb_window_t>> next(frames.size());
        std::vector<std::vector<xcb_window_t>> parents(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            for (size_t j = 0; j < trees[i].size(); ++j) {
                XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, trees[i][j], nullptr));
                if (!tree) continue;
                xcb_window_t* children = xcb_query_tree_children(tree.get());
                // Front-most first, like the stack itself.
                for (int k = xcb_query_tree_children_length(tree.get()); k-- > 0;) {
                    next[i].push_back(children[k]);
                    parents[i].push_back(level[i][j]);
                }
            }
        }
        std::vector<std::vector<xcb_get_property_cookie_t>> states(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            for (xcb_window_t w : next[i]) {
                // Any of them may hold the client.
                if (watch) watch->select(w, true);
                states[i].push_back(askWmState(conn, w));
            }
        }
        bool deeper = false;
        for (size_t i = 0; i < frames.size(); ++i) {
            for (size_t k = 0; k < states[i].size(); ++k) {
                bool managed = isManagedClient(conn, states[i][k]);
                if (managed && clients[i].window == XCB_NONE) {
                    clients[i] = {next[i][k], parents[i][k]};
                    // What a client holds is its own business.
                    if (watch) watch->select(next[i][k], false);
                }
            }
            if (clients[i].window != XCB_NONE) next[i].clear();
            deeper = deeper || !next[i].empty();
        }
        if (!deeper) break;
        level = std::move(next);
    }
    return clients;
}

struct StackEntry {
    xcb_window_t window;    // what the list names: the client, or the top-level itself
    bool overrideRedirect;  // a popup: menus, tooltips, notifications
    // A client taken from the cache, with the parent it must still have.
    std::optional<xcb_window_t> cachedParent;
};

// Top-level windows front-most first, in the server's real stacking order:
// the root's children, each frame resolved to the client window inside it.
// Mapped override-redirect windows are there too; so is every top-level
// when no window manager runs.
PlatformResult<std::vector<StackEntry>> stack(X11Connection& conn, bool onScreenOnly, FrameClientCache* cache,
                                              const ListWatch* watch) {
    xcb_connection_t* c = conn.get();
    auto treeCookie = xcb_query_tree(c, conn.root());
    WindowManagerCheck windowManagerCheck(conn, watch);
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    if (!tree) {
        if (auto broken = conn.brokenError()) return *broken;
        return PlatformError{"Cannot read the window tree of the X display \"" + conn.displayName() + "\"."};
    }
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<xcb_window_t> tops(children, children + xcb_query_tree_children_length(tree.get()));
    std::reverse(tops.begin(), tops.end());

    std::vector<xcb_get_window_attributes_cookie_t> attrCookies;
    std::vector<xcb_get_property_cookie_t> stateCookies;
    for (xcb_window_t w : tops) {
        // A frame's client is inside it.
        if (watch) watch->select(w, true);
        attrCookies.push_back(xcb_get_window_attributes(c, w));
        stateCookies.push_back(askWmState(conn, w));
    }
    windowManagerCheck.askSelf();
    struct Top {
        xcb_window_t window;
        bool viewable;
        bool overrideRedirect;
        bool managed;
    };
    std::vector<Top> kept;
    std::vector<xcb_window_t> frames;
    for (size_t i = 0; i < tops.size(); ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(c, attrCookies[i], nullptr));
        bool managed = isManagedClient(conn, stateCookies[i]);
        if (!attrs || attrs->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
        Top top{tops[i], attrs->map_state == XCB_MAP_STATE_VIEWABLE, attrs->override_redirect != 0, managed};
        if (onScreenOnly && !top.viewable) continue;
        kept.push_back(top);
        // Override-redirect windows are never frames.
        if (!managed && !top.overrideRedirect) frames.push_back(top.window);
    }
    // Frames seen before keep their client; only new frames are looked into.
    std::vector<FrameClient> clients(frames.size(), FrameClient{XCB_NONE, XCB_NONE});
    std::vector<bool> cached(frames.size(), false);
    std::vector<xcb_window_t> unknown;
    if (cache) {
        std::lock_guard lock(cache->mutex);
        for (size_t i = 0; i < frames.size(); ++i) {
            if (auto it = cache->clients.find(frames[i]); it != cache->clients.end()) {
                clients[i] = it->second;
                cached[i] = true;
            } else {
                unknown.push_back(frames[i]);
            }
        }
    } else {
        unknown = frames;
    }
    std::vector<FrameClient> found = clientsInFrames(conn, unknown, watch);
    for (size_t i = 0, k = 0; i < frames.size(); ++i) {
        if (!cached[i]) clients[i] = found[k++];
    }
    if (cache) {
        std::lock_guard lock(cache->mutex);
        cache->clients.clear();
        for (size_t i = 0; i < frames.size(); ++i) {
            if (clients[i].window != XCB_NONE) cache->clients[frames[i]] = clients[i];
        }
    }

    const bool windowManager = windowManagerCheck.runs();
    std::vector<StackEntry> out;
    size_t frame = 0;
    for (const Top& top : kept) {
        xcb_window_t window = top.window;
        std::optional<xcb_window_t> cachedParent;
        if (!top.managed && !top.overrideRedirect) {
            const size_t at = frame++;
            if (const FrameClient& client = clients[at]; client.window != XCB_NONE) {
                window = client.window;
                if (cached[at]) cachedParent = client.parent;
            } else if (!top.viewable && windowManager) {
                // A window manager's own hidden windows, or a withdrawn client.
                continue;
            }
        }
        out.push_back({window, top.overrideRedirect, cachedParent});
    }
    return out;
}

std::vector<uint32_t> cardinals(xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) return {};
    auto* data = static_cast<uint32_t*>(xcb_get_property_value(reply));
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply) / 4);
}

PlatformResult<std::vector<WindowInfo>> readWindows(X11Connection& conn, bool onScreenOnly,
                                                    FrameClientCache* cache, const ListWatch* watch) {
    xcb_connection_t* c = conn.get();
    auto order = stack(conn, onScreenOnly, cache, watch);
    if (!order) return order.error();

    const xcb_atom_t pidAtom = conn.atom("_NET_WM_PID");
    const xcb_atom_t typeAtom = conn.atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t stateAtom = conn.atom("_NET_WM_STATE");
    const xcb_atom_t opacityAtom = conn.atom("_NET_WM_WINDOW_OPACITY");
    const xcb_atom_t extentsAtom = conn.atom("_NET_FRAME_EXTENTS");
    const bool hasRes = conn.extensions().resource;

    // Ask for everything at once, then collect, so the list costs one round trip.
    std::vector<PendingWindow> pending;
    pending.reserve(order.value().size());
    for (const StackEntry& entry : order.value()) {
        const xcb_window_t w = entry.window;
        PendingWindow p{};
        p.id = w;
        p.overrideRedirect = entry.overrideRedirect;
        p.cachedParent = entry.cachedParent;
        if (p.cachedParent) p.tree = xcb_query_tree(c, w);
        p.attrs = xcb_get_window_attributes(c, w);
        p.geometry = xcb_get_geometry(c, w);
        p.origin = xcb_translate_coordinates(c, w, conn.root(), 0, 0);
        p.pid = xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
        p.type = xcb_get_property(c, 0, w, typeAtom, XCB_ATOM_ATOM, 0, 32);
        p.state = xcb_get_property(c, 0, w, stateAtom, XCB_ATOM_ATOM, 0, 32);
        p.wmClass = xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        p.opacity = xcb_get_property(c, 0, w, opacityAtom, XCB_ATOM_CARDINAL, 0, 1);
        p.extents = xcb_get_property(c, 0, w, extentsAtom, XCB_ATOM_CARDINAL, 0, 4);
        if (hasRes) {
            xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            p.clientPid = xcb_res_query_client_ids(c, 1, &spec);
        }
        pending.push_back(p);
    }

    const xcb_atom_t desktop = conn.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t dock = conn.atom("_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t utility = conn.atom("_NET_WM_WINDOW_TYPE_UTILITY");
    const xcb_atom_t toolbar = conn.atom("_NET_WM_WINDOW_TYPE_TOOLBAR");
    const xcb_atom_t notification = conn.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION");
    const xcb_atom_t menus[] = {
        conn.atom("_NET_WM_WINDOW_TYPE_MENU"),       conn.atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
        conn.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU"), conn.atom("_NET_WM_WINDOW_TYPE_TOOLTIP"),
        conn.atom("_NET_WM_WINDOW_TYPE_COMBO"),      conn.atom("_NET_WM_WINDOW_TYPE_DND")};
    const xcb_atom_t hidden = conn.atom("_NET_WM_STATE_HIDDEN");
    const xcb_atom_t above = conn.atom("_NET_WM_STATE_ABOVE");

    std::vector<WindowInfo> windows;
    bool stale = false;
    for (PendingWindow& p : pending) {
        XcbReply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(c, p.attrs, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, p.origin, nullptr));
        XcbReply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, p.pid, nullptr));
        XcbReply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, p.type, nullptr));
        XcbReply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, p.state, nullptr));
        XcbReply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, p.wmClass, nullptr));
        XcbReply<xcb_get_property_reply_t> opacity(xcb_get_property_reply(c, p.opacity, nullptr));
        XcbReply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c, p.extents, nullptr));
        XcbReply<xcb_res_query_client_ids_reply_t> clientPid(
            hasRes ? xcb_res_query_client_ids_reply(c, p.clientPid, nullptr) : nullptr);
        if (p.cachedParent) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, p.tree, nullptr));
            // A client gone from its frame: the frame may hold another by now.
            if (!attrs || !tree || tree->parent != *p.cachedParent) stale = true;
        }
        if (!attrs) continue;  // gone in the meantime
        // Only input-output windows can show anything.
        if (attrs->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;

        std::vector<uint32_t> types = cardinals(type.get());
        std::vector<uint32_t> states = cardinals(state.get());
        if (std::find(types.begin(), types.end(), desktop) != types.end()) continue;
        bool viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE &&
                        std::find(states.begin(), states.end(), hidden) == states.end();
        if (onScreenOnly && !viewable) continue;

        WindowInfo info;
        info.number = p.id;
        info.onScreen = viewable;
        if (geometry && origin) {
            double x = origin->dst_x, y = origin->dst_y, w = geometry->width, h = geometry->height;
            // The frame the window manager draws around the window belongs to it.
            if (auto e = cardinals(extents.get()); e.size() == 4) {
                x -= e[0];
                y -= e[2];
                w += e[0] + e[1];
                h += e[2] + e[3];
            }
            info.bounds = Rect{x, y, w, h};
        }
        if (clientPid) {
            auto it = xcb_res_query_client_ids_ids_iterator(clientPid.get());
            for (; it.rem > 0; xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(it.data) == 1) {
                    info.ownerPid = static_cast<int32_t>(*xcb_res_client_id_value_value(it.data));
                }
            }
        }
        if (!info.ownerPid) {
            if (auto v = cardinals(pid.get()); !v.empty()) info.ownerPid = static_cast<int32_t>(v[0]);
        }
        if (wmClass && xcb_get_property_value_length(wmClass.get()) > 0) {
            const char* data = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
            std::string both(data, static_cast<size_t>(xcb_get_property_value_length(wmClass.get())));
            // WM_CLASS holds the instance, NUL, the class: the class names the application.
            size_t nul = both.find('\0');
            std::string cls = nul == std::string::npos ? both : both.substr(nul + 1);
            if (auto end = cls.find('\0'); end != std::string::npos) cls.resize(end);
            if (!cls.empty()) info.ownerName = cls;
        }
        int64_t layer = 0;
        auto has = [&](xcb_atom_t a) { return std::find(types.begin(), types.end(), a) != types.end(); };
        if (has(dock)) {
            layer = 20;
        } else if (has(notification)) {
            layer = 25;
        } else if (std::any_of(std::begin(menus), std::end(menus), has)) {
            layer = 101;
        } else if (has(utility) || has(toolbar) ||
                   std::find(states.begin(), states.end(), above) != states.end()) {
            layer = 3;
        } else if (p.overrideRedirect) {
            layer = 101;
        }
        info.layer = layer;
        if (auto v = cardinals(opacity.get()); !v.empty()) {
            info.alpha = static_cast<double>(v[0]) / 4294967295.0;
        } else {
            info.alpha = 1.0;
        }
        windows.push_back(std::move(info));
    }
    if (auto broken = conn.brokenError()) return *broken;
    if (stale) {
        {
            std::lock_guard lock(cache->mutex);
            cache->clients.clear();
        }
        return readWindows(conn, onScreenOnly, cache, watch);
    }
    return windows;
}

}  // namespace

PlatformResult<std::vector<WindowInfo>> listWindows(X11Connection& conn, bool onScreenOnly,
                                                    FrameClientCache* cache) {
    return readWindows(conn, onScreenOnly, cache, nullptr);
}

}  // namespace x11

X11WindowList::X11WindowList(std::shared_ptr<X11Connection> conn) : m_conn(std::move(conn)) {}

X11WindowList::~X11WindowList() = default;

PlatformResult<std::vector<WindowInfo>> X11WindowList::onScreenWindows() {
    std::lock_guard lock(m_watchLock);
    if (!m_watchTried) {
        m_watchTried = true;
        // Without a connection of its own the list is read afresh every time.
        if (auto opened = X11Connection::open(m_conn->displayName())) {
            m_watch = std::make_unique<x11::ListWatch>(opened.value());
            if (!m_watch->usable()) m_watch.reset();
        }
    }
    if (m_watch && !m_watch->conn().alive()) {
        m_watch.reset();
        m_shown.reset();
    }
    if (!m_watch) {
        ++m_reads;
        return x11::listWindows(*m_conn, true, &m_frameClients);
    }
    if (m_shown && !m_watch->changed()) return *m_shown;
    m_watch->forget();
    ++m_reads;
    auto list = x11::readWindows(m_watch->conn(), true, &m_frameClients, m_watch.get());
    if (list.ok()) {
        m_shown = list.value();
    } else {
        m_shown.reset();
    }
    return list;
}

int64_t X11WindowList::reads() const {
    std::lock_guard lock(m_watchLock);
    return m_reads;
}

PlatformResult<std::vector<WindowInfo>> X11WindowList::allWindows() {
    return x11::listWindows(*m_conn, false);
}

std::optional<xcb_window_t> X11WindowList::windowOf(X11Connection& conn, int32_t pid) {
    auto windows = x11::listWindows(conn, true);
    if (!windows) return std::nullopt;
    for (const WindowInfo& w : windows.value()) {
        if (w.ownerPid == pid && w.layer == 0 && w.number) return static_cast<xcb_window_t>(*w.number);
    }
    return std::nullopt;
}

}  // namespace taluvar
