#pragma once

#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/x11/X11Connection.h"
#include "backends/x11/X11Keymap.h"

namespace taluvar::test {

// Waits (up to 2 s) until the window manager has let go of a destroyed window.
// It lets go late, and the next test's windows may get the same id from the
// server: a late release would reparent and move one of them.
inline void waitUntilReleased(X11Connection& conn, xcb_window_t window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        xcb_connection_t* c = conn.get();
        auto cookie =
            xcb_get_property(c, 0, conn.root(), conn.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1u << 16);
        XcbReply<xcb_get_property_reply_t> list(xcb_get_property_reply(c, cookie, nullptr));
        if (!list) return;
        auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        const int n = xcb_get_property_value_length(list.get()) / 4;
        if (std::find(ids, ids + n, window) == ids + n) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// What arrived at the test window.
struct ArrivedEvent {
    uint8_t type = 0;  // XCB_KEY_PRESS, XCB_BUTTON_PRESS, ...
    uint8_t detail = 0;
    uint16_t state = 0;
    int16_t rootX = 0, rootY = 0, eventX = 0, eventY = 0;
    bool sent = false;    // came through SendEvent
    std::u32string text;  // key presses: what the keymap at arrival types
};

// A small top-level window of this process (its _NET_WM_PID), on a connection
// of its own, that records every key, button and motion event it receives,
// translated with the keymap in force when it arrived. White unless a
// background pixel (0xRRGGBB on a true-colour screen) is given.
class X11TestWindow {
  public:
    X11TestWindow(int16_t x, int16_t y, uint16_t w, uint16_t h, std::string wmClass = "NoravelTest",
                  std::vector<std::string> types = {}, std::optional<uint32_t> background = std::nullopt) {
        auto conn = X11Connection::open();
        if (!conn) throw std::runtime_error(conn.error().message);
        m_conn = conn.value();
        auto keymap = x11::X11Keymap::create(*m_conn);
        if (!keymap) throw std::runtime_error(keymap.error().message);
        m_keymap = std::move(keymap).value();
        xcb_connection_t* c = m_conn->get();
        m_window = xcb_generate_id(c);
        uint32_t values[] = {background.value_or(m_conn->screen()->white_pixel),
                             XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_conn->root(), x, y, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_conn->screen()->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, x, y);
        xcb_icccm_size_hints_set_size(&hints, 1, w, h);
        xcb_icccm_set_wm_normal_hints(c, m_window, &hints);
        std::string cls = wmClass + '\0' + wmClass + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(cls.size()), cls.data());
        uint32_t pid = static_cast<uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_conn->atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        std::vector<xcb_atom_t> typeAtoms;
        for (auto& t : types) typeAtoms.push_back(m_conn->atom(t));
        if (!typeAtoms.empty()) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_conn->atom("_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, static_cast<uint32_t>(typeAtoms.size()), typeAtoms.data());
        }
        xcb_map_window(c, m_window);
        xcb_flush(c);
        m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_lock);
        m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_mapped; });
    }

    ~X11TestWindow() {
        m_stop = true;
        xcb_destroy_window(m_conn->get(), m_window);
        xcb_flush(m_conn->get());
        // Wake the reader: any reply-less request generates no event, so ask for one.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.window = m_conn->root();
        ev.format = 32;
        xcb_send_event(m_conn->get(), 0, m_conn->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(m_conn->get());
        m_thread.join();
        waitUntilReleased(*m_conn, m_window);
    }

    [[nodiscard]] xcb_window_t id() const { return m_window; }
    [[nodiscard]] X11Connection& connection() { return *m_conn; }

    // The window's top-left corner in root coordinates, now.
    [[nodiscard]] std::pair<int16_t, int16_t> rootOrigin() {
        xcb_connection_t* c = m_conn->get();
        XcbReply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, m_window, m_conn->root(), 0, 0), nullptr));
        return t ? std::pair<int16_t, int16_t>{t->dst_x, t->dst_y} : std::pair<int16_t, int16_t>{0, 0};
    }

    void focus() {
        xcb_set_input_focus(m_conn->get(), XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_conn->get(), m_window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        std::free(xcb_get_input_focus_reply(m_conn->get(), xcb_get_input_focus(m_conn->get()), nullptr));
    }

    // Waits until `done` holds for the events so far, or the time is up; the events either way.
    std::vector<ArrivedEvent> waitFor(const std::function<bool(const std::vector<ArrivedEvent>&)>& done,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(m_lock);
        m_cv.wait_for(lock, timeout, [&] { return done(m_events); });
        return m_events;
    }
    std::vector<ArrivedEvent> waitFor(const std::function<bool(const ArrivedEvent&)>& one,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return waitFor(
            [&](const std::vector<ArrivedEvent>& all) {
                for (auto& e : all) {
                    if (one(e)) return true;
                }
                return false;
            },
            timeout);
    }
    // Text typed so far, from the key presses.
    std::u32string typed() {
        std::lock_guard lock(m_lock);
        return typedText(m_events);
    }
    static std::u32string typedText(const std::vector<ArrivedEvent>& events) {
        std::u32string s;
        for (auto& e : events) s += e.text;
        return s;
    }
    // Waits until at least `count` characters were typed.
    std::u32string waitForTyped(size_t count) {
        return typedText(
            waitFor([&](const std::vector<ArrivedEvent>& all) { return typedText(all).size() >= count; }));
    }
    void clear() {
        std::lock_guard lock(m_lock);
        m_events.clear();
    }

  private:
    void run() {
        xcb_connection_t* c = m_conn->get();
        while (!m_stop) {
            xcb_generic_event_t* ev = xcb_wait_for_event(c);
            if (ev == nullptr) return;
            m_keymap->noteEvent(*ev);
            uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                std::lock_guard lock(m_lock);
                m_mapped = true;
                m_cv.notify_all();
            } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE || type == XCB_BUTTON_PRESS ||
                       type == XCB_BUTTON_RELEASE || type == XCB_MOTION_NOTIFY) {
                auto* k = reinterpret_cast<xcb_key_press_event_t*>(ev);
                ArrivedEvent a;
                a.type = type;
                a.detail = k->detail;
                a.state = k->state;
                a.rootX = k->root_x;
                a.rootY = k->root_y;
                a.eventX = k->event_x;
                a.eventY = k->event_y;
                a.sent = (ev->response_type & 0x80) != 0;
                if (type == XCB_KEY_PRESS && m_keymap->refresh()) {
                    xkb_level_index_t level = (k->state & XCB_MOD_MASK_SHIFT) ? 1 : 0;
                    const xkb_keysym_t* syms = nullptr;
                    if (xkb_keymap_key_get_syms_by_level(m_keymap->keymap(), k->detail, m_keymap->group(),
                                                         level, &syms) > 0) {
                        if (syms[0] == XKB_KEY_Return) {
                            a.text.push_back(U'\n');
                        } else if (uint32_t cp = xkb_keysym_to_utf32(syms[0]); cp >= 0x20) {
                            a.text = std::u32string(1, static_cast<char32_t>(cp));
                        }
                    }
                }
                std::lock_guard lock(m_lock);
                m_events.push_back(a);
                m_cv.notify_all();
            }
            std::free(ev);
        }
    }

    std::shared_ptr<X11Connection> m_conn;
    std::unique_ptr<x11::X11Keymap> m_keymap;
    xcb_window_t m_window = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<ArrivedEvent> m_events;
    bool m_mapped = false;
    std::atomic<bool> m_stop{false};
};

// Keys down and pointer buttons down, as the server sees them.
struct ServerInputState {
    std::vector<uint8_t> keysDown;
    uint16_t buttonMask = 0;
};
inline ServerInputState serverInputState(X11Connection& conn) {
    ServerInputState s;
    xcb_connection_t* c = conn.get();
    XcbReply<xcb_query_keymap_reply_t> keys(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (keys) {
        for (int i = 0; i < 256; ++i) {
            if (keys->keys[i / 8] & (1 << (i % 8))) s.keysDown.push_back(static_cast<uint8_t>(i));
        }
    }
    XcbReply<xcb_query_pointer_reply_t> ptr(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, conn.root()), nullptr));
    if (ptr) {
        s.buttonMask = ptr->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                    XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5);
    }
    return s;
}

}  // namespace taluvar::test
