#include "backends/x11/X11InputInjector.h"

#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "backends/x11/X11KeyCodes.h"
#include "backends/x11/X11WindowList.h"
#include "core/commands/Keys.h"

namespace taluvar {

namespace {

// X has no scroll event: each line is one click of a wheel button (4 up,
// 5 down, 6 left, 7 right), capped so a hostile count cannot flood the server.
template <class Click>
void forEachWheelClick(const InjectedEvent& e, Click click) {
    auto clicks = [&](int32_t lines, uint8_t positive, uint8_t negative) {
        uint8_t button = lines > 0 ? positive : negative;
        int64_t n = std::min<int64_t>(std::llabs(int64_t{lines}), X11InputInjector::maxScrollLines);
        for (int64_t i = 0; i < n; ++i) click(button);
    };
    clicks(e.scrollLinesY, 4, 5);
    clicks(e.scrollLinesX, 7, 6);
}

uint8_t xButton(PointerButton b) {
    switch (b) {
        case PointerButton::left:
            return 1;
        case PointerButton::middle:
            return 2;
        case PointerButton::right:
            return 3;
    }
    return 1;
}

uint16_t buttonMask(uint8_t button) {
    return static_cast<uint16_t>(XCB_BUTTON_MASK_1 << (button - 1));
}

// The X modifier state for the key tables' flag masks: cmd is Super (Mod4),
// option is Alt (Mod1).
uint16_t stateMask(uint64_t flags) {
    uint16_t mask = 0;
    if (flags & Keys::shiftMask) mask |= XCB_MOD_MASK_SHIFT;
    if (flags & Keys::controlMask) mask |= XCB_MOD_MASK_CONTROL;
    if (flags & Keys::optionMask) mask |= XCB_MOD_MASK_1;
    if (flags & Keys::commandMask) mask |= XCB_MOD_MASK_4;
    return mask;
}

// A point lies in the pixel whose square holds it; pixel centres are at .5.
int16_t coord(double v) {
    return static_cast<int16_t>(std::floor(std::clamp(v, -32768.0, 32767.0)));
}

std::vector<uint8_t> findSpareKeycodes(X11Connection& conn) {
    const xcb_setup_t* setup = xcb_get_setup(conn.get());
    uint8_t lo = setup->min_keycode, hi = setup->max_keycode;
    auto cookie = xcb_get_keyboard_mapping(conn.get(), lo, static_cast<uint8_t>(hi - lo + 1));
    XcbReply<xcb_get_keyboard_mapping_reply_t> reply(
        xcb_get_keyboard_mapping_reply(conn.get(), cookie, nullptr));
    std::vector<uint8_t> spare;
    if (!reply) return spare;
    int per = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    // From the top: the highest keycodes are the least likely to be wanted back.
    for (int kc = hi; kc >= lo; --kc) {
        const xcb_keysym_t* s = syms + (kc - lo) * per;
        bool empty = true;
        for (int i = 0; i < per; ++i) empty = empty && s[i] == 0;
        if (empty) spare.push_back(static_cast<uint8_t>(kc));
        if (spare.size() == 8) break;
    }
    return spare;
}

char32_t nextCodePoint(const std::u16string& s, size_t& i) {
    char16_t u = s[i++];
    if (u >= 0xD800 && u < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000) {
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i++] - 0xDC00);
    }
    return u;
}

}  // namespace

// Where key and button events of one inject go: XTest, or sent events.
struct X11InputInjector::Sink {
    virtual ~Sink() = default;
    virtual void key(bool press, uint8_t keycode, uint16_t state) = 0;
};

PlatformResult<std::shared_ptr<X11InputInjector>> X11InputInjector::create(
    std::shared_ptr<PostedEvents> posted) {
    auto conn = X11Connection::open();
    if (!conn) return conn.error();
    return create(std::move(conn).value(), std::move(posted));
}

PlatformResult<std::shared_ptr<X11InputInjector>> X11InputInjector::create(
    std::shared_ptr<X11Connection> conn, std::shared_ptr<PostedEvents> posted) {
    if (!posted) return PlatformError{"The input injector needs the record of posted events."};
    const bool hasXTest = conn->extensions().xtest.has_value();
    auto keymap = x11::X11Keymap::create(*conn);
    if (!keymap) return keymap.error();
    std::vector<uint8_t> spare = findSpareKeycodes(*conn);
    return std::shared_ptr<X11InputInjector>(new X11InputInjector(
        std::move(conn), std::move(posted), std::move(keymap).value(), hasXTest, std::move(spare)));
}

X11InputInjector::X11InputInjector(std::shared_ptr<X11Connection> conn, std::shared_ptr<PostedEvents> posted,
                                   std::unique_ptr<x11::X11Keymap> keymap, bool hasXTest,
                                   std::vector<uint8_t> spare)
    : m_conn(std::move(conn)),
      m_posted(std::move(posted)),
      m_keymap(std::move(keymap)),
      m_hasXTest(hasXTest),
      m_spare(std::move(spare)) {}

bool X11InputInjector::canInject() const {
    std::lock_guard lock(m_lock);
    return m_hasXTest && m_conn->alive();
}

PlatformStatus X11InputInjector::pollEvents() {
    std::optional<PlatformError> error;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn->get())) {
        if (event->response_type == 0) {
            if (!error)
                error = X11Connection::describe(*reinterpret_cast<xcb_generic_error_t*>(event), "Input");
        } else {
            m_keymap->noteEvent(*event);
        }
        std::free(event);
    }
    if (auto broken = m_conn->brokenError()) return *broken;
    if (error) return *error;
    return {};
}

PlatformStatus X11InputInjector::inject(const InjectedEvent& event, const PostTarget& target) {
    std::lock_guard lock(m_lock);
    if (auto status = pollEvents(); !status) return status;
    // Only consecutive events of one batch share a pointer position; the user
    // may have moved the pointer since the last batch.
    if (!m_inBatch) {
        m_lastMotion.reset();
        // The real pointer may have crossed the process's windows since, too.
        if (m_processPointer) m_processPointer->entered = false;
    }
    m_inBatch = true;
    PlatformStatus status = target.isSystem() ? injectSystem(event) : injectProcess(event, target.pid);
    xcb_flush(m_conn->get());
    if (status) {
        if (auto broken = m_conn->brokenError()) return *broken;
    }
    return status;
}

PlatformStatus X11InputInjector::sync() {
    std::lock_guard lock(m_lock);
    m_inBatch = false;
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_conn->get(), xcb_get_input_focus(m_conn->get()), nullptr));
    return pollEvents();
}

void X11InputInjector::fakeMotion(Point p) {
    int16_t x = coord(p.x), y = coord(p.y);
    // A press right after a move to the same pixel needs no second move.
    if (m_lastMotion && m_lastMotion->first == x && m_lastMotion->second == y) return;
    // Noted before it is sent, so the monitor never sees it first.
    m_posted->note({PostedEvents::Kind::motion, 0, x, y});
    xcb_test_fake_input(m_conn->get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_conn->root(), x, y, 0);
    m_lastMotion = std::pair{x, y};
}

void X11InputInjector::fakeButton(bool press, uint8_t button) {
    m_posted->note({press ? PostedEvents::Kind::buttonDown : PostedEvents::Kind::buttonUp, button, {}, {}});
    xcb_test_fake_input(m_conn->get(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void X11InputInjector::fakeKey(bool press, uint8_t keycode) {
    m_posted->note({press ? PostedEvents::Kind::keyDown : PostedEvents::Kind::keyUp, keycode, {}, {}});
    xcb_test_fake_input(m_conn->get(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

PlatformStatus X11InputInjector::injectSystem(const InjectedEvent& e) {
    if (!m_hasXTest) {
        return PlatformError{"The X display \"" + m_conn->displayName() + "\" has no XTEST extension."};
    }
    using K = InjectedEvent::Kind;
    switch (e.kind) {
        case K::mouseMove:
        case K::mouseDrag:
            fakeMotion(e.point);
            return {};
        case K::mouseDown:
        case K::mouseUp:
            fakeMotion(e.point);
            fakeButton(e.kind == K::mouseDown, xButton(e.button));
            return {};
        case K::scroll: {
            fakeMotion(e.point);
            forEachWheelClick(e, [&](uint8_t button) {
                fakeButton(true, button);
                fakeButton(false, button);
            });
            return {};
        }
        case K::keyDown:
        case K::keyUp: {
            auto keycode = x11::xKeycode(e.keyCode);
            if (!keycode) return PlatformError{"No X key at key code " + std::to_string(e.keyCode) + "."};
            fakeKey(e.kind == K::keyDown, *keycode);
            return {};
        }
        case K::text: {
            struct XTestSink final : Sink {
                X11InputInjector& self;
                explicit XTestSink(X11InputInjector& s) : self(s) {}
                void key(bool press, uint8_t keycode, uint16_t) override { self.fakeKey(press, keycode); }
            } sink(*this);
            return typeText(e.text, sink);
        }
    }
    return {};
}

PlatformStatus X11InputInjector::injectProcess(const InjectedEvent& e, int32_t pid) {
    xcb_connection_t* c = m_conn->get();
    xcb_window_t top = XCB_NONE;
    if (e.window) {
        top = static_cast<xcb_window_t>(*e.window);
    } else if (auto found = X11WindowList::windowOf(*m_conn, pid)) {
        top = *found;
    } else {
        return PlatformError{"Process " + std::to_string(pid) + " has no window on screen."};
    }
    const xcb_window_t root = m_conn->root();
    const int16_t rootX = coord(e.point.x), rootY = coord(e.point.y);

    // Where the point falls in a window; with `descend`, the deepest subwindow
    // under it, as the server would pick for a real pointer: toolkits that
    // make their widgets X windows (Tk, Motif) look for events there.
    struct Spot {
        xcb_window_t window;
        int16_t x, y;
    };
    auto locate = [&](xcb_window_t window, bool descend) -> std::optional<Spot> {
        Spot spot{window, 0, 0};
        for (int depth = 0; depth < 32; ++depth) {
            XcbReply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, root, spot.window, rootX, rootY), nullptr));
            if (!t) return depth == 0 ? std::nullopt : std::optional<Spot>(spot);
            spot.x = t->dst_x;
            spot.y = t->dst_y;
            if (!descend || t->child == XCB_NONE) break;
            spot.window = t->child;
        }
        return spot;
    };
    // A sent event nobody selected on its window reaches no one: say so
    // rather than report it delivered.
    std::unordered_map<xcb_window_t, uint32_t> selected;
    auto takes = [&](xcb_window_t window, uint32_t eventMask) {
        auto it = selected.find(window);
        if (it == selected.end()) {
            XcbReply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
            it = selected.emplace(window, a ? a->all_event_masks : 0).first;
        }
        return (it->second & eventMask) != 0;
    };
    auto refused = [&](xcb_window_t window, const char* what) {
        return PlatformError{"Window " + std::to_string(window) + " of process " + std::to_string(pid) +
                             " takes no " + what + " events."};
    };
    auto sendAt = [&](const Spot& to, uint8_t type, uint8_t detail, uint16_t state, uint32_t eventMask) {
        // Key, button and motion events share one layout.
        xcb_key_press_event_t ev{};
        ev.response_type = type;
        ev.detail = detail;
        ev.time = XCB_CURRENT_TIME;
        ev.root = root;
        ev.event = to.window;
        ev.child = XCB_NONE;
        ev.root_x = rootX;
        ev.root_y = rootY;
        ev.event_x = to.x;
        ev.event_y = to.y;
        ev.state = state;
        ev.same_screen = 1;
        char buffer[32] = {};
        std::memcpy(buffer, &ev, sizeof ev);
        xcb_send_event(c, 0, to.window, eventMask, buffer);
    };
    auto crossing = [&](const Spot& at, uint8_t type, uint16_t state) {
        xcb_enter_notify_event_t ev{};
        ev.response_type = type;
        ev.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        ev.time = XCB_CURRENT_TIME;
        ev.root = root;
        ev.event = at.window;
        ev.child = XCB_NONE;
        ev.root_x = rootX;
        ev.root_y = rootY;
        ev.event_x = at.x;
        ev.event_y = at.y;
        ev.state = state;
        ev.mode = XCB_NOTIFY_MODE_NORMAL;
        ev.same_screen_focus = 2;  // same screen, not the focus window
        char buffer[32] = {};
        std::memcpy(buffer, &ev, sizeof ev);
        uint32_t mask = type == XCB_ENTER_NOTIFY ? XCB_EVENT_MASK_ENTER_WINDOW : XCB_EVENT_MASK_LEAVE_WINDOW;
        // The window left may be gone by now; that is no failure of this event.
        xcb_discard_reply(c, xcb_send_event_checked(c, 0, at.window, mask, buffer).sequence);
    };
    const uint16_t mods = stateMask(e.flags);

    // Toolkits act on a press only where the pointer is known to be: the
    // window under the point is entered (the one before left) and the pointer
    // moves there first. While a button is held its window keeps the pointer,
    // as under the implicit grab of a real press.
    auto pointerTo = [&](uint16_t state) -> PlatformResult<Spot> {
        bool grabbed = m_processButtons != 0 && m_processPointer && m_processPointer->pid == pid;
        auto spot = grabbed ? locate(m_processPointer->window, false) : std::nullopt;
        // A held button's window may be gone; then the pointer is simply where it is.
        grabbed = spot.has_value();
        if (!spot) spot = locate(top, true);
        if (!spot) return PlatformError{"Window " + std::to_string(top) + " is gone."};
        const bool same = m_processPointer && m_processPointer->pid == pid;
        if (!grabbed && !(same && m_processPointer->window == spot->window && m_processPointer->entered)) {
            if (same && m_processPointer->window != spot->window) {
                if (auto left = locate(m_processPointer->window, false))
                    crossing(*left, XCB_LEAVE_NOTIFY, state);
            }
            crossing(*spot, XCB_ENTER_NOTIFY, state);
            m_processPointer = ProcessPointer{pid, spot->window, true};
        }
        if (!takes(spot->window, XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_MOTION |
                                     XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE)) {
            return refused(spot->window, "pointer");
        }
        sendAt(*spot, XCB_MOTION_NOTIFY, 0, state,
               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_MOTION);
        return *spot;
    };
    auto button = [&](const Spot& at, bool press, uint8_t b, uint16_t state) -> PlatformStatus {
        uint32_t mask = press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
        if (!takes(at.window, mask)) return refused(at.window, "button");
        sendAt(at, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, b, state, mask);
        return {};
    };

    // Keys go to the top-level window, whose toolkit hands them to its focused
    // widget; many toolkits drop keys while they believe they are not focused,
    // so a window without the real focus is told it has it for the keys and
    // told it lost it again after them.
    using KeyOut = std::function<void(bool press, uint8_t keycode, uint16_t state)>;
    auto keys = [&](const std::function<PlatformStatus(const KeyOut&)>& post) -> PlatformStatus {
        auto spot = locate(top, false);
        if (!spot) return PlatformError{"Window " + std::to_string(top) + " is gone."};
        if (!takes(top, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE)) return refused(top, "key");
        const bool lend = !hasFocus(top);
        auto focus = [&](uint8_t type) {
            xcb_focus_in_event_t ev{};
            ev.response_type = type;
            ev.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
            ev.event = top;
            ev.mode = XCB_NOTIFY_MODE_NORMAL;
            char buffer[32] = {};
            std::memcpy(buffer, &ev, sizeof ev);
            xcb_send_event(c, 0, top, XCB_EVENT_MASK_FOCUS_CHANGE, buffer);
        };
        if (lend) focus(XCB_FOCUS_IN);
        KeyOut key = [&](bool press, uint8_t keycode, uint16_t state) {
            sendAt(*spot, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, state,
                   press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE);
        };
        PlatformStatus status = post(key);
        if (lend) focus(XCB_FOCUS_OUT);
        return status;
    };

    using K = InjectedEvent::Kind;
    switch (e.kind) {
        case K::mouseMove:
        case K::mouseDrag: {
            auto at = pointerTo(mods | m_processButtons);
            if (!at) return at.error();
            return {};
        }
        case K::mouseDown: {
            uint8_t b = xButton(e.button);
            auto at = pointerTo(mods | m_processButtons);
            if (!at) return at.error();
            if (auto status = button(at.value(), true, b, mods | m_processButtons); !status) return status;
            m_processButtons |= buttonMask(b);
            return {};
        }
        case K::mouseUp: {
            uint8_t b = xButton(e.button);
            auto at = pointerTo(mods | m_processButtons);
            if (!at) return at.error();
            auto status = button(at.value(), false, b, mods | m_processButtons);
            m_processButtons &= static_cast<uint16_t>(~buttonMask(b));
            return status;
        }
        case K::scroll: {
            auto at = pointerTo(mods | m_processButtons);
            if (!at) return at.error();
            PlatformStatus status;
            forEachWheelClick(e, [&](uint8_t b) {
                if (!status) return;
                status = button(at.value(), true, b, mods);
                if (status) status = button(at.value(), false, b, mods | buttonMask(b));
            });
            return status;
        }
        case K::keyDown:
        case K::keyUp: {
            auto keycode = x11::xKeycode(e.keyCode);
            if (!keycode) return PlatformError{"No X key at key code " + std::to_string(e.keyCode) + "."};
            return keys([&](const KeyOut& out) -> PlatformStatus {
                out(e.kind == K::keyDown, *keycode, mods);
                return {};
            });
        }
        case K::text: {
            return keys([&](const KeyOut& out) -> PlatformStatus {
                struct SendSink final : Sink {
                    const KeyOut& out;
                    uint16_t base;
                    SendSink(const KeyOut& o, uint16_t b) : out(o), base(b) {}
                    void key(bool press, uint8_t keycode, uint16_t state) override {
                        out(press, keycode, base | state);
                    }
                } sink(out, mods);
                return typeText(e.text, sink);
            });
        }
    }
    return {};
}

bool X11InputInjector::hasFocus(uint32_t window) {
    xcb_connection_t* c = m_conn->get();
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus) return false;
    // The focus may sit on a subwindow of the top-level window.
    xcb_window_t w = focus->focus;
    for (int depth = 0; depth < 32 && w != XCB_NONE && w != m_conn->root(); ++depth) {
        if (w == window) return true;
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree) return false;
        w = tree->parent;
    }
    return false;
}

PlatformStatus X11InputInjector::typeText(const std::u16string& text, Sink& sink) {
    if (auto status = m_keymap->refresh(); !status) return status;
    const auto shiftPlace = m_keymap->find(XKB_KEY_Shift_L);

    // Characters without a key are typed in batches on the spare keycodes.
    std::vector<std::pair<xkb_keysym_t, uint8_t>> remapped;
    auto restore = [&] {
        if (remapped.empty()) return;
        xcb_flush(m_conn->get());
        std::this_thread::sleep_for(m_remapSettle);
        for (auto& [sym, kc] : remapped) {
            xcb_keysym_t none[2] = {0, 0};
            xcb_change_keyboard_mapping(m_conn->get(), 1, kc, 2, none);
        }
        remapped.clear();
        m_keymap->markStale();
    };
    // Every way out, an error halfway included, empties the spare keys again.
    struct RestoreOnExit {
        decltype(restore)& run;
        ~RestoreOnExit() { run(); }
    } restoreOnExit{restore};

    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = nextCodePoint(text, i);
        xkb_keysym_t sym;
        if (cp == U'\r' || cp == U'\n') {
            // A carriage return has no character keysym, and CR LF is one line break.
            if (cp == U'\r' && i < text.size() && text[i] == u'\n') ++i;
            sym = XKB_KEY_Return;
        } else if (cp == U'\t') {
            sym = XKB_KEY_Tab;
        } else {
            sym = xkb_utf32_to_keysym(static_cast<uint32_t>(cp));
        }
        if (sym == XKB_KEY_NoSymbol) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            return PlatformError{"No keysym for " + std::string(code) + "."};
        }
        std::optional<x11::KeyPlace> place = m_keymap->find(sym);
        if (place && place->shift && !shiftPlace) place.reset();
        if (!place) {
            uint8_t kc = 0;
            for (auto& [s, k] : remapped) {
                if (s == sym) kc = k;
            }
            if (kc == 0) {
                if (m_spare.empty()) return PlatformError{"The keyboard map has no spare key to type with."};
                if (remapped.size() == m_spare.size()) restore();
                kc = m_spare[remapped.size()];
                xcb_keysym_t both[2] = {sym, sym};
                xcb_change_keyboard_mapping(m_conn->get(), 1, kc, 2, both);
                remapped.emplace_back(sym, kc);
            }
            place = x11::KeyPlace{kc, false};
        }
        if (place->shift) sink.key(true, shiftPlace->keycode, 0);
        uint16_t state = place->shift ? XCB_MOD_MASK_SHIFT : 0;
        sink.key(true, place->keycode, state);
        sink.key(false, place->keycode, state);
        if (place->shift) sink.key(false, shiftPlace->keycode, XCB_MOD_MASK_SHIFT);
    }
    return {};
}

}  // namespace taluvar
