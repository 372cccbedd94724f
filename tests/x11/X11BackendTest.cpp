#include <gtest/gtest.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <deque>
#include <limits>

#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11InputInjector.h"
#include "backends/x11/X11InputMonitor.h"
#include "backends/x11/X11KeyCodes.h"
#include "backends/x11/X11KeyboardLayoutSource.h"
#include "backends/x11/X11Platform.h"
#include "backends/x11/X11WindowList.h"
#include "client/input/PostedEvents.h"
#include "client/input/UserInputTap.h"
#include "client/platform/Platform.h"
#include "core/commands/Keys.h"
#include "core/wire/Taluvar.h"
#include "support/PrivateXServer.h"
#include "support/PumpedDispatcher.h"
#include "support/X11InputRig.h"
#include "support/X11TestWindow.h"

namespace taluvar {

// A list that differs from what it should be shows which window differs.
inline void PrintTo(const WindowInfo& w, std::ostream* out) {
    *out << "{window " << w.number.value_or(0) << ", pid " << w.ownerPid.value_or(0) << ", "
         << w.ownerName.value_or("-") << ", layer " << w.layer.value_or(0) << ", on screen " << w.onScreen;
    if (w.bounds)
        *out << ", at " << w.bounds->minX() << "," << w.bounds->minY() << " size " << w.bounds->size.width
             << "x" << w.bounds->size.height;
    *out << "}";
}

namespace {

using test::ArrivedEvent;
using test::X11TestWindow;

std::shared_ptr<X11InputInjector> makeInjector(
    std::shared_ptr<PostedEvents> posted = std::make_shared<PostedEvents>()) {
    auto injector = X11InputInjector::create(std::move(posted));
    if (!injector) throw std::runtime_error(injector.error().message);
    return injector.value();
}

InjectedEvent mouse(InjectedEvent::Kind kind, double x, double y, PointerButton b = PointerButton::left) {
    InjectedEvent e;
    e.kind = kind;
    e.point = {x, y};
    e.button = b;
    return e;
}

InjectedEvent key(InjectedEvent::Kind kind, uint16_t code, uint64_t flags = 0) {
    InjectedEvent e;
    e.kind = kind;
    e.keyCode = code;
    e.flags = flags;
    return e;
}

InjectedEvent text(std::u16string t) {
    InjectedEvent e;
    e.kind = InjectedEvent::Kind::text;
    e.text = std::move(t);
    return e;
}

// Typing put nothing on the spare keys that stayed there.
void expectSpareKeysEmpty(X11Connection& conn, X11InputInjector& injector) {
    xcb_connection_t* c = conn.get();
    for (uint8_t kc : injector.spareKeycodes()) {
        XcbReply<xcb_get_keyboard_mapping_reply_t> map(
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, kc, 1), nullptr));
        ASSERT_TRUE(map);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < map->keysyms_per_keycode; ++i) EXPECT_EQ(syms[i], 0u) << int(kc);
    }
}

auto isType(uint8_t type) {
    return [type](const ArrivedEvent& e) { return e.type == type; };
}

TEST(X11InputInjector, ClickLandsAtTheRootPointAndReleasesTheButton) {
    X11TestWindow window(200, 150, 300, 200);
    auto [ox, oy] = window.rootOrigin();
    auto injector = makeInjector();
    ASSERT_TRUE(injector->canInject());
    const PostTarget sys = PostTarget::system();
    ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseDown, ox + 40, oy + 30), sys));
    ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseUp, ox + 40, oy + 30), sys));
    ASSERT_TRUE(injector->sync());
    auto events = window.waitFor(isType(XCB_BUTTON_RELEASE));
    std::vector<ArrivedEvent> buttons;
    for (auto& e : events) {
        if (e.type == XCB_BUTTON_PRESS || e.type == XCB_BUTTON_RELEASE) buttons.push_back(e);
    }
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].type, XCB_BUTTON_PRESS);
    EXPECT_EQ(buttons[0].detail, 1);
    EXPECT_EQ(buttons[0].rootX, ox + 40);
    EXPECT_EQ(buttons[0].rootY, oy + 30);
    EXPECT_EQ(buttons[0].eventX, 40);
    EXPECT_EQ(buttons[0].eventY, 30);
    EXPECT_FALSE(buttons[0].sent);
    EXPECT_EQ(test::serverInputState(window.connection()).buttonMask, 0);
}

TEST(X11InputInjector, TypesTextIncludingCharactersOutsideTheKeymap) {
    X11TestWindow window(100, 100, 200, 100);
    window.focus();
    auto injector = makeInjector();
    ASSERT_FALSE(injector->spareKeycodes().empty());
    // é, € and ✓ are on no key of the US layout; CR LF and a lone CR are one line break each.
    std::u16string sent = u"Hi, W\u00e9rld! 5\u20ac \u2713\r\nx\ry";
    ASSERT_TRUE(injector->inject(text(sent), PostTarget::system()));
    ASSERT_TRUE(injector->sync());
    std::u32string expected = U"Hi, W\u00e9rld! 5\u20ac \u2713\nx\ny";
    window.waitForTyped(expected.size());
    EXPECT_EQ(window.typed(), expected);
    EXPECT_TRUE(test::serverInputState(window.connection()).keysDown.empty());
    expectSpareKeysEmpty(window.connection(), *injector);
}

TEST(X11InputInjector, TextThatFailsHalfwayLeavesNoSpareKeyMapped) {
    X11TestWindow window(100, 100, 200, 100);
    window.focus();
    auto injector = makeInjector();
    ASSERT_FALSE(injector->spareKeycodes().empty());
    // é goes out on a spare key; the noncharacter after it has no keysym and ends the typing.
    for (char16_t nonCharacter : {u'\uFFFE', u'\uFFFF'}) {
        window.clear();
        std::u16string sent = u"\u00e9";
        sent.push_back(nonCharacter);
        PlatformStatus status = injector->inject(text(sent), PostTarget::system());
        ASSERT_FALSE(status);
        char expected[32];
        std::snprintf(expected, sizeof expected, "No keysym for U+%04X.", unsigned(nonCharacter));
        EXPECT_EQ(status.error().message, expected);
        ASSERT_TRUE(injector->sync());
        EXPECT_EQ(window.waitForTyped(1), U"\u00e9");
        expectSpareKeysEmpty(window.connection(), *injector);
    }
}

TEST(X11InputInjector, KeysUseTheirPositionsAndFnHasNone) {
    X11TestWindow window(100, 100, 200, 100);
    window.focus();
    auto injector = makeInjector();
    const PostTarget sys = PostTarget::system();
    // Portable 0 is the A position, 12 the Q position.
    for (uint16_t code : {uint16_t{0}, uint16_t{12}}) {
        ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyDown, code), sys));
        ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyUp, code), sys));
    }
    ASSERT_TRUE(injector->sync());
    window.waitForTyped(2);
    EXPECT_EQ(window.typed(), U"aq");
    auto fn = injector->inject(key(InjectedEvent::Kind::keyDown, *Keys::code("fn")), sys);
    ASSERT_FALSE(fn.ok());
    EXPECT_EQ(fn.error().message, "No X key at key code 63.");
}

TEST(X11InputInjector, ProcessTargetGetsSentEventsWithTheModifierState) {
    X11TestWindow window(300, 300, 200, 100);
    auto [ox, oy] = window.rootOrigin();
    auto injector = makeInjector();
    const PostTarget proc = PostTarget::process(::getpid());
    ASSERT_TRUE(
        injector->inject(key(InjectedEvent::Kind::keyDown, 17, Keys::commandMask | Keys::shiftMask), proc));
    InjectedEvent down = mouse(InjectedEvent::Kind::mouseDown, ox + 5, oy + 6, PointerButton::right);
    down.flags = Keys::controlMask | Keys::optionMask;
    ASSERT_TRUE(injector->inject(down, proc));
    ASSERT_TRUE(
        injector->inject(mouse(InjectedEvent::Kind::mouseUp, ox + 5, oy + 6, PointerButton::right), proc));
    ASSERT_TRUE(injector->sync());
    auto arrived = window.waitFor(isType(XCB_BUTTON_RELEASE));
    std::vector<ArrivedEvent> events;
    for (size_t i = 0; i < arrived.size(); ++i) {
        if (arrived[i].type != XCB_MOTION_NOTIFY) events.push_back(arrived[i]);
        // Toolkits ignore a press where they saw no pointer: it moves there first.
        if (arrived[i].type == XCB_BUTTON_PRESS) {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(arrived[i - 1].type, XCB_MOTION_NOTIFY);
            EXPECT_EQ(arrived[i - 1].eventX, arrived[i].eventX);
            EXPECT_EQ(arrived[i - 1].eventY, arrived[i].eventY);
        }
    }
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].sent);
    EXPECT_EQ(events[0].type, XCB_KEY_PRESS);
    EXPECT_EQ(events[0].detail, 28);  // the T position
    EXPECT_EQ(events[0].state, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(events[1].type, XCB_BUTTON_PRESS);
    EXPECT_EQ(events[1].detail, 3);
    EXPECT_EQ(events[1].state, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    EXPECT_EQ(events[1].eventX, 5);
    EXPECT_EQ(events[1].eventY, 6);
    EXPECT_EQ(events[2].state, XCB_BUTTON_MASK_3);
    // Nothing reached the server's real input state.
    EXPECT_EQ(test::serverInputState(window.connection()).buttonMask, 0);
}

TEST(X11InputInjector, EventsSentToAWindowNobodyListensOnAreAnErrorNotADelivery) {
    // A window of another client that asks for no input at all.
    auto conn = X11Connection::open().value();
    xcb_connection_t* c = conn->get();
    xcb_window_t deaf = xcb_generate_id(c);
    const uint32_t exposure[] = {XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, deaf, conn->root(), 40, 40, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, conn->screen()->root_visual, XCB_CW_EVENT_MASK,
                      exposure);
    ASSERT_TRUE(conn->sync("window"));
    auto injector = makeInjector();
    const PostTarget proc = PostTarget::process(::getpid());
    InjectedEvent typed = text(u"a");
    InjectedEvent click = mouse(InjectedEvent::Kind::mouseDown, 60, 60);
    for (InjectedEvent* e : {&typed, &click}) {
        e->window = deaf;
        auto status = injector->inject(*e, proc);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.error().message.find("takes no"), std::string::npos) << status.error().message;
    }
    xcb_destroy_window(c, deaf);
    ASSERT_TRUE(conn->sync("destroy"));
}

TEST(X11InputInjector, ScrollIsOneClickPerLineAndCapped) {
    X11TestWindow window(100, 100, 200, 200);
    auto [ox, oy] = window.rootOrigin();
    auto injector = makeInjector();
    InjectedEvent scroll = mouse(InjectedEvent::Kind::scroll, ox + 20, oy + 20);
    scroll.scrollLinesY = -3;
    scroll.scrollLinesX = 2;
    ASSERT_TRUE(injector->inject(scroll, PostTarget::system()));
    ASSERT_TRUE(injector->sync());
    auto count = [](const std::vector<ArrivedEvent>& all, uint8_t button) {
        size_t n = 0;
        for (auto& e : all) n += e.type == XCB_BUTTON_PRESS && e.detail == button;
        return n;
    };
    auto events = window.waitFor(
        [&](const std::vector<ArrivedEvent>& all) { return count(all, 5) == 3 && count(all, 7) == 2; });
    EXPECT_EQ(count(events, 5), 3u);  // down
    EXPECT_EQ(count(events, 7), 2u);  // right
    EXPECT_EQ(count(events, 4), 0u);

    window.clear();
    scroll.scrollLinesY = 2'000'000'000;
    scroll.scrollLinesX = 0;
    ASSERT_TRUE(injector->inject(scroll, PostTarget::system()));
    ASSERT_TRUE(injector->sync());
    events = window.waitFor([&](const std::vector<ArrivedEvent>& all) { return count(all, 4) >= 1000; });
    EXPECT_EQ(count(events, 4), 1000u);
}

TEST(X11InputInjector, ABrokenConnectionMeansNoInjection) {
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok());
    auto injector = X11InputInjector::create(conn.value(), std::make_shared<PostedEvents>());
    ASSERT_TRUE(injector.ok());
    ASSERT_TRUE(injector.value()->canInject());
    // Another client has the server close the injector's connection.
    xcb_pixmap_t marker = xcb_generate_id(conn.value()->get());
    xcb_create_pixmap(conn.value()->get(), conn.value()->screen()->root_depth, marker, conn.value()->root(),
                      1, 1);
    ASSERT_TRUE(conn.value()->sync("marker"));
    auto killer = X11Connection::open();
    ASSERT_TRUE(killer.ok());
    xcb_kill_client(killer.value()->get(), marker);
    ASSERT_TRUE(killer.value()->sync("kill"));
    auto status = injector.value()->sync();
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(injector.value()->canInject());
    auto posted = injector.value()->inject(mouse(InjectedEvent::Kind::mouseMove, 1, 1), PostTarget::system());
    ASSERT_FALSE(posted.ok());
    EXPECT_NE(posted.error().message.find("is gone"), std::string::npos) << posted.error().message;
}

TEST(X11WindowList, ListsTheTestWindowsFrontFirstWithOwnerLayerAndBounds) {
    X11TestWindow back(50, 50, 300, 200, "BackApp");
    X11TestWindow front(100, 80, 200, 150, "FrontApp");
    X11TestWindow dock(0, 700, 1280, 40, "Panel", {"_NET_WM_WINDOW_TYPE_DOCK"});
    front.focus();
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok());
    X11WindowList list(conn.value());
    auto windows = list.onScreenWindows();
    ASSERT_TRUE(windows.ok()) << windows.error().message;
    auto find = [&](xcb_window_t id) -> std::optional<std::pair<size_t, WindowInfo>> {
        for (size_t i = 0; i < windows.value().size(); ++i) {
            if (windows.value()[i].number == int64_t(id)) return std::pair{i, windows.value()[i]};
        }
        return std::nullopt;
    };
    auto b = find(back.id()), f = find(front.id()), d = find(dock.id());
    ASSERT_TRUE(b && f && d);
    EXPECT_LT(f->first, b->first);
    EXPECT_EQ(f->second.ownerPid, ::getpid());
    EXPECT_EQ(f->second.ownerName, "FrontApp");
    EXPECT_EQ(f->second.layer, 0);
    EXPECT_EQ(d->second.layer, 20);
    EXPECT_EQ(f->second.alpha, 1.0);
    auto [fx, fy] = front.rootOrigin();
    ASSERT_TRUE(f->second.bounds);
    // The bounds hold the client area, and the frame drawn around it.
    Rect r = *f->second.bounds;
    EXPECT_LE(r.minX(), fx);
    EXPECT_LE(r.minY(), fy);
    EXPECT_GE(r.maxX(), fx + 200);
    EXPECT_GE(r.maxY(), fy + 150);

    xcb_unmap_window(back.connection().get(), back.id());
    ASSERT_TRUE(back.connection().sync("unmap"));
    auto after = list.onScreenWindows();
    ASSERT_TRUE(after.ok());
    for (auto& w : after.value()) EXPECT_NE(w.number, int64_t(back.id()));
    EXPECT_EQ(X11WindowList::windowOf(*conn.value(), ::getpid()), front.id());
}

// An override-redirect window, as toolkits map their menus and tooltips: no
// window manager frame, no window type, no _NET_WM_PID.
class Popup {
  public:
    Popup(int16_t x, int16_t y, uint16_t w, uint16_t h) {
        auto conn = X11Connection::open();
        if (!conn) throw std::runtime_error(conn.error().message);
        m_conn = conn.value();
        xcb_connection_t* c = m_conn->get();
        m_window = xcb_generate_id(c);
        uint32_t values[] = {m_conn->screen()->black_pixel, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_conn->root(), x, y, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_conn->screen()->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, m_window);
        if (auto s = m_conn->sync("map the popup"); !s) throw std::runtime_error(s.error().message);
    }
    ~Popup() {
        xcb_destroy_window(m_conn->get(), m_window);
        xcb_flush(m_conn->get());
    }
    [[nodiscard]] xcb_window_t id() const { return m_window; }

  private:
    std::shared_ptr<X11Connection> m_conn;
    xcb_window_t m_window = 0;
};

// Symptom guarded: with a window manager running, menus and tooltips were
// missing from the list, so a click through another application's menu
// passed the target test and captures neither masked them nor blacked out
// our own.
TEST(X11WindowList, APopupOverAManagedWindowIsListedInFrontOfItAndFramesNameTheirClient) {
    X11TestWindow managed(200, 200, 300, 200, "ManagedApp");
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok());
    xcb_connection_t* c = conn.value()->get();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, managed.id()), nullptr));
    ASSERT_TRUE(tree);
    const xcb_window_t frame = tree->parent;
    ASSERT_NE(frame, conn.value()->root())
        << "no window manager framed the window (scripts/with-session starts openbox)";
    auto [mx, my] = managed.rootOrigin();
    Popup popup(static_cast<int16_t>(mx + 20), static_cast<int16_t>(my + 20), 120, 160);

    X11WindowList list(conn.value());
    for (bool onScreenOnly : {true, false}) {
        auto windows = onScreenOnly ? list.onScreenWindows() : list.allWindows();
        ASSERT_TRUE(windows.ok()) << windows.error().message;
        std::optional<size_t> popupAt, managedAt;
        for (size_t i = 0; i < windows.value().size(); ++i) {
            const WindowInfo& w = windows.value()[i];
            EXPECT_NE(w.number, int64_t(frame)) << "the frame stands in for its client";
            if (w.number == int64_t(popup.id())) popupAt = i;
            if (w.number == int64_t(managed.id())) managedAt = i;
        }
        ASSERT_TRUE(popupAt) << "the popup is missing, onScreenOnly " << onScreenOnly;
        ASSERT_TRUE(managedAt) << "the managed window is missing, onScreenOnly " << onScreenOnly;
        EXPECT_LT(*popupAt, *managedAt);
        const WindowInfo& p = windows.value()[*popupAt];
        EXPECT_TRUE(p.onScreen);
        EXPECT_EQ(p.ownerPid, ::getpid());  // from the server, the popup names none
        EXPECT_NE(p.layer, 0);
        EXPECT_EQ(p.bounds, Rect(mx + 20, my + 20, 120, 160));
        const WindowInfo& m = windows.value()[*managedAt];
        EXPECT_EQ(m.ownerName, "ManagedApp");
        EXPECT_EQ(m.layer, 0);
        ASSERT_TRUE(m.bounds);
        EXPECT_LE(m.bounds->minX(), mx);
        EXPECT_GE(m.bounds->maxX(), mx + 300);
    }
    EXPECT_EQ(X11WindowList::windowOf(*conn.value(), ::getpid()), managed.id());
}

// On a display of the test's own, the test plays the window manager: frames
// at the top level, clients inside them marked with WM_STATE.
class FramedDesktop {
  public:
    explicit FramedDesktop(std::shared_ptr<X11Connection> conn) : m_conn(std::move(conn)) {}
    xcb_window_t window(xcb_window_t parent, int16_t x, int16_t y, const char* name = nullptr) {
        xcb_connection_t* c = m_conn->get();
        xcb_window_t id = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent, x, y, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_conn->screen()->root_visual, 0, nullptr);
        if (name != nullptr) {
            const uint32_t normal[] = {1, 0};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, m_conn->atom("WM_STATE"),
                                m_conn->atom("WM_STATE"), 32, 2, normal);
            std::string both = std::string(name) + '\0' + name + '\0';
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                static_cast<uint32_t>(both.size()), both.data());
        }
        xcb_map_window(c, id);
        return id;
    }
    void destroy(xcb_window_t w) { xcb_destroy_window(m_conn->get(), w); }
    void reparent(xcb_window_t w, xcb_window_t parent) {
        xcb_reparent_window(m_conn->get(), w, parent, 0, 0);
        xcb_map_window(m_conn->get(), w);
    }
    [[nodiscard]] bool synced() { return m_conn->sync("set up the windows").ok(); }

  private:
    std::shared_ptr<X11Connection> m_conn;
};

std::vector<int64_t> listed(X11WindowList& list) {
    std::vector<int64_t> ids;
    auto windows = list.onScreenWindows();
    if (windows.ok()) {
        for (const WindowInfo& w : windows.value()) ids.push_back(w.number.value_or(0));
    }
    return ids;
}

// Symptom guarded: the list remembers the client inside each frame between
// calls, so a frame that took another client, or a client moved to another
// frame, went on naming what it held before: the new window was missing (not
// masked, never a target) or one window was listed twice.
TEST(X11WindowList, FramesThatChangeTheirClientNameTheClientTheyHoldNow) {
    test::PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    auto conn = X11Connection::open(server.display());
    ASSERT_TRUE(conn.ok()) << conn.error().message;
    FramedDesktop desktop(conn.value());
    const xcb_window_t root = conn.value()->root();
    xcb_window_t frame = desktop.window(root, 10, 10);
    xcb_window_t first = desktop.window(frame, 0, 0, "First");
    ASSERT_TRUE(desktop.synced());
    X11WindowList list(conn.value());
    using Ids = std::vector<int64_t>;
    EXPECT_EQ(listed(list), (Ids{first}));
    EXPECT_EQ(listed(list), (Ids{first})) << "the same again from what the list remembers";

    desktop.destroy(first);
    xcb_window_t second = desktop.window(frame, 0, 0, "Second");
    ASSERT_TRUE(desktop.synced());
    EXPECT_EQ(listed(list), (Ids{second}));

    // The client moves to a new frame in front; the old frame stays, empty.
    xcb_window_t other = desktop.window(root, 300, 200);
    desktop.reparent(second, other);
    ASSERT_TRUE(desktop.synced());
    EXPECT_EQ(listed(list), (Ids{second, frame}));
}

std::vector<WindowInfo> readAfresh(X11Connection& conn) {
    auto windows = x11::listWindows(conn, true);
    return windows.ok() ? windows.value() : std::vector<WindowInfo>{};
}

// Symptom guarded: the on-screen list is kept while the server reports no
// change to it; a kept list that missed one showed a window mapped, moved,
// renamed, hidden, restacked or closed since as it was before, so capture
// left our moved window unmasked and clicks were judged against windows long
// gone.
TEST(X11WindowList, AKeptListShowsEveryChangeOfTheWindowsOnTheNextRead) {
    test::PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    auto conn = X11Connection::open(server.display());
    ASSERT_TRUE(conn.ok()) << conn.error().message;
    xcb_connection_t* c = conn.value()->get();
    FramedDesktop desktop(conn.value());
    const xcb_window_t root = conn.value()->root();
    const xcb_window_t frame = desktop.window(root, 10, 10);
    const xcb_window_t client = desktop.window(frame, 4, 20, "First");
    const xcb_window_t other = desktop.window(root, 300, 200, "Other");
    ASSERT_TRUE(desktop.synced());
    X11WindowList list(conn.value());
    ASSERT_EQ(list.onScreenWindows().value(), readAfresh(*conn.value()));

    auto configure = [&](xcb_window_t w, uint16_t mask, std::vector<uint32_t> values) {
        xcb_configure_window(c, w, mask, values.data());
    };
    auto property = [&](xcb_window_t w, xcb_atom_t name, xcb_atom_t type, uint8_t format,
                        const std::string& bytes) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, name, type, format,
                            static_cast<uint32_t>(bytes.size() / (format / 8)), bytes.data());
    };
    auto atoms = [&](std::initializer_list<const char*> names) {
        std::string bytes;
        for (const char* name : names) {
            xcb_atom_t a = conn.value()->atom(name);
            bytes.append(reinterpret_cast<const char*>(&a), 4);
        }
        return bytes;
    };
    xcb_window_t added = XCB_NONE;
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a frame moved",
         [&] {
             configure(frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, {40, 60});
         }},
        {"a client moved inside its frame",
         [&] {
             configure(client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, {8, 30});
         }},
        {"a client resized",
         [&] {
             configure(client, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, {120, 90});
         }},
        {"renamed",
         [&] {
             property(client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, std::string("Renamed\0Renamed\0", 16));
         }},
        {"given a frame's extents",
         [&] {
             const uint32_t extents[] = {2, 2, 18, 2};
             property(client, conn.value()->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32,
                      std::string(reinterpret_cast<const char*>(extents), sizeof extents));
         }},
        {"made a dock",
         [&] {
             property(other, conn.value()->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                      atoms({"_NET_WM_WINDOW_TYPE_DOCK"}));
         }},
        {"restacked", [&] { configure(frame, XCB_CONFIG_WINDOW_STACK_MODE, {XCB_STACK_MODE_ABOVE}); }},
        {"a new window mapped", [&] { added = desktop.window(root, 200, 100, "Added"); }},
        {"minimised",
         [&] {
             property(added, conn.value()->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                      atoms({"_NET_WM_STATE_HIDDEN"}));
         }},
        {"a client unmapped inside its frame", [&] { xcb_unmap_window(c, client); }},
        {"a client mapped again", [&] { xcb_map_window(c, client); }},
        {"a frame unmapped", [&] { xcb_unmap_window(c, frame); }},
        {"closed", [&] { desktop.destroy(other); }},
    };
    for (const auto& [change, make] : changes) {
        auto before = list.onScreenWindows();
        make();
        ASSERT_TRUE(desktop.synced()) << change;
        auto after = list.onScreenWindows();
        ASSERT_TRUE(before.ok() && after.ok()) << change;
        EXPECT_NE(after.value(), before.value()) << change << " changed nothing in the list";
        EXPECT_EQ(after.value(), readAfresh(*conn.value())) << change;
    }

    // What the list does not show, like a title or the screen's contents, is no change.
    const int64_t reads = list.reads();
    property(client, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "a new title");
    xcb_rectangle_t patch{0, 0, 50, 50};
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, root, 0, nullptr);
    xcb_poly_fill_rectangle(c, root, gc, 1, &patch);
    ASSERT_TRUE(desktop.synced());
    EXPECT_EQ(list.onScreenWindows().value(), readAfresh(*conn.value()));
    EXPECT_EQ(list.onScreenWindows().value(), readAfresh(*conn.value()));
    EXPECT_EQ(list.reads(), reads) << "read afresh though nothing it shows changed";
}

// The same under a real window manager, which carries out the test's
// requests in its own time: once a fresh read shows the change, so does the
// kept list's next read.
TEST(X11WindowList, AKeptListFollowsAManagedWindowMovedRenamedAndClosed) {
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok()) << conn.error().message;
    X11WindowList list(conn.value());
    auto find = [](const std::vector<WindowInfo>& windows, xcb_window_t id) -> std::optional<WindowInfo> {
        for (const WindowInfo& w : windows) {
            if (w.number == int64_t(id)) return w;
        }
        return std::nullopt;
    };
    // Until a fresh read satisfies `done`, for up to 2 s; then the kept list must too.
    auto expectBoth = [&](const char* change,
                          const std::function<bool(const std::vector<WindowInfo>&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done(readAfresh(*conn.value())) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(done(readAfresh(*conn.value()))) << "the window manager never carried out: " << change;
        auto kept = list.onScreenWindows();
        ASSERT_TRUE(kept.ok());
        EXPECT_TRUE(done(kept.value())) << "the kept list missed: " << change;
    };
    xcb_window_t id = XCB_NONE;
    {
        auto window = std::make_unique<X11TestWindow>(100, 100, 200, 150, "BeforeApp");
        id = window->id();
        expectBoth("mapped", [&](const auto& all) { return find(all, id).has_value(); });
        const auto before = find(list.onScreenWindows().value(), id);
        ASSERT_TRUE(before && before->bounds);

        xcb_connection_t* c = window->connection().get();
        const uint32_t to[] = {400, 300};
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
        ASSERT_TRUE(window->connection().sync("move"));
        expectBoth("moved", [&](const auto& all) {
            auto w = find(all, id);
            return w && w->bounds && w->bounds->minX() != before->bounds->minX();
        });

        const std::string cls("AfterApp\0AfterApp\0", 18);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(cls.size()), cls.data());
        ASSERT_TRUE(window->connection().sync("rename"));
        expectBoth("renamed", [&](const auto& all) {
            auto w = find(all, id);
            return w && w->ownerName == "AfterApp";
        });
    }
    expectBoth("closed", [&](const auto& all) { return !find(all, id).has_value(); });
}

TEST(X11DisplaySource, OneMonitorCoveringTheScreenAndThePointer) {
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok());
    X11DisplaySource displays(conn.value());
    auto ids = displays.activeDisplays();
    ASSERT_TRUE(ids.ok());
    ASSERT_EQ(ids.value().size(), 1u);
    auto main = displays.mainDisplay();
    ASSERT_TRUE(main.ok());
    EXPECT_EQ(main.value(), ids.value()[0]);
    auto bounds = displays.bounds(main.value());
    ASSERT_TRUE(bounds.ok());
    const xcb_screen_t* s = conn.value()->screen();
    EXPECT_EQ(bounds.value(), Rect(0, 0, s->width_in_pixels, s->height_in_pixels));
    EXPECT_EQ(displays.currentMode(main.value()),
              (DisplayMode{double(s->width_in_pixels), double(s->width_in_pixels)}));
    EXPECT_FALSE(displays.bounds(main.value() + 1000).ok());

    auto injector = makeInjector();
    ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseMove, 321, 234), PostTarget::system()));
    ASSERT_TRUE(injector->sync());
    auto p = displays.pointerLocation();
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.value(), (Point{321, 234}));
}

// The input monitor on the real display, keeping every event it reports.
struct Watched {
    std::shared_ptr<test::PumpedDispatcher> dispatcher = std::make_shared<test::PumpedDispatcher>();
    std::shared_ptr<PostedEvents> posted = std::make_shared<PostedEvents>();
    X11InputMonitor monitor{dispatcher, posted};
    std::vector<MonitoredEvent> seen;

    [[nodiscard]] PlatformStatus start() {
        return monitor.start([this](const MonitoredEvent& e) { seen.push_back(e); });
    }
    // Until the last event seen is a button release.
    [[nodiscard]] bool untilMouseUp() {
        return dispatcher->runUntil(
            [this] { return !seen.empty() && seen.back().kind == MonitoredEvent::Kind::mouseUp; });
    }
};

TEST(X11InputMonitor, TellsInjectedInputFromAnotherDevicesInput) {
    Watched w;
    ASSERT_TRUE(w.start());
    auto keyEvents = [&] {
        std::vector<MonitoredEvent> keys;
        for (auto& e : w.seen) {
            if (e.kind == MonitoredEvent::Kind::keyDown || e.kind == MonitoredEvent::Kind::keyUp)
                keys.push_back(e);
        }
        return keys;
    };

    // The agent's own Esc, through XTest.
    auto injector = makeInjector(w.posted);
    ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyDown, 53), PostTarget::system()));
    ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyUp, 53), PostTarget::system()));
    ASSERT_TRUE(injector->sync());
    ASSERT_TRUE(w.dispatcher->runUntil([&] { return keyEvents().size() >= 2; }));

    // The user's Esc, from the server's own keyboard device rather than an XTEST one.
    auto user = X11Connection::open();
    ASSERT_TRUE(user.ok());
    xcb_connection_t* c = user.value()->get();
    uint8_t base = xcb_get_extension_data(c, &xcb_input_id)->first_event;
    XcbReply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    ASSERT_TRUE(devices);
    std::optional<uint8_t> keyboard;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem > 0;
         xcb_input_xi_device_info_next(&it)) {
        std::string name(xcb_input_xi_device_info_name(it.data),
                         xcb_input_xi_device_info_name_length(it.data));
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD &&
            name.find("XTEST") == std::string::npos) {
            keyboard = static_cast<uint8_t>(it.data->deviceid);
        }
    }
    ASSERT_TRUE(keyboard) << "the server has no keyboard device besides XTEST";
    std::free(xcb_input_open_device_reply(c, xcb_input_open_device(c, *keyboard), nullptr));
    // XI 1 device key press and release: event base + 1 and + 2.
    xcb_test_fake_input(c, base + 1, 9, XCB_CURRENT_TIME, XCB_NONE, 0, 0, *keyboard);
    xcb_test_fake_input(c, base + 2, 9, XCB_CURRENT_TIME, XCB_NONE, 0, 0, *keyboard);
    ASSERT_TRUE(user.value()->sync("user keys"));
    ASSERT_TRUE(w.dispatcher->runUntil([&] { return keyEvents().size() >= 4; }));

    auto keys = keyEvents();
    ASSERT_EQ(keys.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(keys[i].keyCode, 53) << i;
        EXPECT_EQ(keys[i].kind, i % 2 == 0 ? MonitoredEvent::Kind::keyDown : MonitoredEvent::Kind::keyUp);
        EXPECT_EQ(keys[i].userData, i < 2 ? Taluvar::eventTag : 0) << i;
    }

    // A modifier is a flags change; a click a button pair.
    w.seen.clear();
    ASSERT_TRUE(
        injector->inject(key(InjectedEvent::Kind::keyDown, *Keys::code("shift")), PostTarget::system()));
    ASSERT_TRUE(
        injector->inject(key(InjectedEvent::Kind::keyUp, *Keys::code("shift")), PostTarget::system()));
    // The left button: openbox opens menus on the root for the others.
    ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseDown, 10, 10, PointerButton::left),
                                 PostTarget::system()));
    ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseUp, 10, 10, PointerButton::left),
                                 PostTarget::system()));
    ASSERT_TRUE(injector->sync());
    ASSERT_TRUE(w.untilMouseUp());
    std::vector<MonitoredEvent::Kind> kinds;
    for (auto& e : w.seen) {
        if (e.kind != MonitoredEvent::Kind::mouseMove && e.kind != MonitoredEvent::Kind::mouseDrag) {
            kinds.push_back(e.kind);
        }
    }
    EXPECT_EQ(kinds, (std::vector<MonitoredEvent::Kind>{
                         MonitoredEvent::Kind::flagsChanged, MonitoredEvent::Kind::flagsChanged,
                         MonitoredEvent::Kind::mouseDown, MonitoredEvent::Kind::mouseUp}));
    EXPECT_EQ(w.seen.back().button, PointerButton::left);
    for (auto& e : w.seen) EXPECT_EQ(e.userData, Taluvar::eventTag) << static_cast<int>(e.kind);

    w.monitor.stop();
    w.monitor.stop();
}

TEST(X11InputMonitor, ADragNamesTheButtonHeld) {
    X11TestWindow window(100, 100, 200, 200);
    auto [ox, oy] = window.rootOrigin();
    Watched w;
    ASSERT_TRUE(w.start());
    auto injector = makeInjector(w.posted);
    auto dragOnce = [&](PointerButton b) {
        w.seen.clear();
        auto sys = PostTarget::system();
        ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseDown, ox + 20, oy + 20, b), sys));
        ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseDrag, ox + 60, oy + 60, b), sys));
        ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseUp, ox + 60, oy + 60, b), sys));
        ASSERT_TRUE(injector->sync());
        ASSERT_TRUE(w.untilMouseUp());
    };
    for (PointerButton b : {PointerButton::middle, PointerButton::right, PointerButton::left}) {
        dragOnce(b);
        size_t drags = 0;
        for (auto& e : w.seen) {
            if (e.kind != MonitoredEvent::Kind::mouseDrag) continue;
            ++drags;
            EXPECT_EQ(e.button, b) << static_cast<int>(b);
        }
        EXPECT_GE(drags, 1u) << static_cast<int>(b);
    }
    w.monitor.stop();
}

// Another program posting through XTest, as xdotool, a VNC server or an
// on-screen keyboard do: the server hands its events the same XTEST devices.
class OtherXTestClient {
  public:
    OtherXTestClient() {
        auto conn = X11Connection::open();
        if (!conn) throw std::runtime_error(conn.error().message);
        m_conn = conn.value();
    }
    void key(bool press, uint16_t portableCode) {
        xcb_test_fake_input(c(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *x11::xKeycode(portableCode),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void button(bool press, uint8_t button) {
        xcb_test_fake_input(c(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    }
    void moveTo(int16_t x, int16_t y) {
        xcb_test_fake_input(c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_conn->root(), x, y, 0);
    }
    // While the server is grabbed, only this client's requests are carried out.
    void grabServer() { xcb_grab_server(c()); }
    void ungrabServer() { xcb_ungrab_server(c()); }
    [[nodiscard]] PlatformStatus sync() { return m_conn->sync("the other XTest client"); }

  private:
    xcb_connection_t* c() { return m_conn->get(); }
    std::shared_ptr<X11Connection> m_conn;
};

// Symptom guarded: every XTest event counted as the agent's own, so a user
// working through a VNC server, an on-screen keyboard or xdotool could
// neither take over nor stop the agent.
TEST(X11InputMonitor, AnotherXTestClientsInputIsTheUsersWhileTheAgentsOwnStaysOurs) {
    // Clicks land on a window of ours, where the window manager opens no menu.
    X11TestWindow window(100, 100, 200, 200);
    auto [ox, oy] = window.rootOrigin();
    Watched w;
    ASSERT_TRUE(w.start());
    auto injector = makeInjector(w.posted);
    OtherXTestClient other;
    const auto sys = PostTarget::system();
    const uint16_t esc = 53, a = 0;
    using K = MonitoredEvent::Kind;

    // The same key, the agent's first, then the other client's.
    ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyDown, esc), sys));
    ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyUp, esc), sys));
    ASSERT_TRUE(injector->sync());
    ASSERT_TRUE(w.dispatcher->runUntil([&] { return w.seen.size() >= 2; }));
    other.key(true, esc);
    other.key(false, esc);
    ASSERT_TRUE(other.sync());
    ASSERT_TRUE(w.dispatcher->runUntil([&] { return w.seen.size() >= 4; }));
    ASSERT_EQ(w.seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w.seen[i].kind, i % 2 == 0 ? K::keyDown : K::keyUp) << i;
        EXPECT_EQ(w.seen[i].keyCode, esc) << i;
        EXPECT_EQ(w.seen[i].userData, i < 2 ? Taluvar::eventTag : 0) << i;
    }

    // Both at once: the agent's events wait in the server while the other
    // client's are carried out, so the other's arrive while the agent's are
    // still expected, and must not be taken for them. (Identical events
    // cannot be told apart: the other client uses other keys, buttons and
    // places.)
    w.seen.clear();
    other.grabServer();
    ASSERT_TRUE(other.sync());
    ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyDown, a), sys));
    ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyUp, a), sys));
    ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseDown, ox + 20, oy + 20), sys));
    ASSERT_TRUE(injector->inject(mouse(InjectedEvent::Kind::mouseUp, ox + 20, oy + 20), sys));
    other.key(true, esc);
    other.key(false, esc);
    other.moveTo(static_cast<int16_t>(ox + 60), static_cast<int16_t>(oy + 60));
    other.button(true, 3);
    other.button(false, 3);
    ASSERT_TRUE(other.sync());
    other.ungrabServer();
    ASSERT_TRUE(other.sync());
    ASSERT_TRUE(injector->sync());
    ASSERT_TRUE(w.dispatcher->runUntil([&] { return w.seen.size() >= 10; }));
    ASSERT_EQ(w.seen.size(), 10u);
    // The window manager's click-to-focus grab may hold pointer events back
    // for a moment, so the two clients' events can mix: tell them by what they are.
    std::vector<bool> movesOurs;
    for (const MonitoredEvent& e : w.seen) {
        const bool ours = e.userData == Taluvar::eventTag;
        switch (e.kind) {
            case K::keyDown:
            case K::keyUp:
                EXPECT_EQ(ours, e.keyCode == a) << "key " << e.keyCode.value_or(0);
                break;
            case K::mouseDown:
            case K::mouseUp:
                EXPECT_EQ(ours, e.button == PointerButton::left) << "button " << static_cast<int>(e.button);
                break;
            case K::mouseMove:
            case K::mouseDrag:  // the agent's move may come while the other holds its button
                movesOurs.push_back(ours);
                break;
            default:
                ADD_FAILURE() << "unexpected event " << static_cast<int>(e.kind);
        }
    }
    // The other's move came first, before any grab could hold it back.
    EXPECT_EQ(movesOurs, (std::vector<bool>{false, true}));
    // The other client's Esc came first, while the agent's events were expected.
    EXPECT_EQ(w.seen[0].keyCode, esc);
    EXPECT_EQ(w.seen[0].userData, 0);
    EXPECT_EQ(w.posted->pending(), 0u);
    w.monitor.stop();
}

// Forwards to the X11 monitor and counts what it delivered.
class CountingMonitor final : public InputMonitor {
  public:
    explicit CountingMonitor(std::shared_ptr<InputMonitor> inner) : m_inner(std::move(inner)) {}
    PlatformStatus start(std::function<void(const MonitoredEvent&)> onEvent) override {
        return m_inner->start([this, onEvent = std::move(onEvent)](const MonitoredEvent& e) {
            if (e.kind == MonitoredEvent::Kind::keyDown) ++keyDowns;
            onEvent(e);
        });
    }
    void reenable() override { m_inner->reenable(); }
    void stop() override { m_inner->stop(); }
    size_t keyDowns = 0;

  private:
    std::shared_ptr<InputMonitor> m_inner;
};

// Through the platform the program uses: both of its injectors (the
// executor's and the signal releaser's) are recognised by its monitor.
TEST(UserInputTapOnX11, EscTwiceThroughXdotoolStopsTheAgentButTheAgentsOwnEscDoesNot) {
    auto dispatcher = std::make_shared<test::PumpedDispatcher>();
    PlatformEnvironment env = PlatformEnvironment::fromProcess();
    env.requested = "x11";
    Platform p = Platform::make(env, {{"x11", x11Backend(dispatcher)}});
    ASSERT_FALSE(p.unavailable) << p.unavailable->message;
    auto monitor = std::make_shared<CountingMonitor>(p.inputMonitor);
    SessionClock clock;
    UserInputTap tap(clock, monitor);
    std::vector<InputArbiter::Decision> decisions;
    tap.setOnDecision([&](InputArbiter::Decision d, const ObservedInput&) { decisions.push_back(d); });
    ASSERT_TRUE(tap.start()) << tap.error().value_or("");

    for (const auto& injector : {p.input, p.releaseInput}) {
        ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyDown, 53), PostTarget::system()));
        ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyUp, 53), PostTarget::system()));
        ASSERT_TRUE(injector->sync());
    }
    ASSERT_TRUE(dispatcher->runUntil([&] { return monitor->keyDowns >= 2; }));
    EXPECT_TRUE(decisions.empty());
    EXPECT_FALSE(tap.arbiter().killSwitch().stopped());
    // Not one of the agent's events counted as the user's.
    EXPECT_EQ(tap.arbiter().idleFor(clock.now()), std::numeric_limits<double>::infinity());

    ASSERT_EQ(std::system("xdotool key Escape Escape"), 0);
    ASSERT_TRUE(dispatcher->runUntil([&] { return monitor->keyDowns >= 4; }));
    EXPECT_EQ(decisions, std::vector<InputArbiter::Decision>{InputArbiter::Decision::killAll});
    EXPECT_TRUE(tap.arbiter().killSwitch().stopped());
    tap.stop();
}

TEST(X11KeyboardLayoutSource, ReadsTheCurrentLayoutAndFollowsAChange) {
    test::LayoutGuard guard;
    ASSERT_EQ(std::system("setxkbmap us"), 0);
    auto source = X11KeyboardLayoutSource::create();
    ASSERT_TRUE(source.ok()) << source.error().message;
    auto us = source.value()->currentLayout();
    ASSERT_TRUE(us && us->keys);
    EXPECT_EQ(us->id, "English (US)");
    EXPECT_EQ((*us->keys)[0], u"a");
    EXPECT_EQ((*us->keys)[12], u"q");
    EXPECT_EQ((*us->keys)[18], u"1");
    EXPECT_EQ((*us->keys)[24], u"=");
    EXPECT_EQ((*us->keys)[36], u"\r");  // Return types a carriage return
    EXPECT_EQ(source.value()->currentLayout(), us);

    ASSERT_EQ(std::system("setxkbmap fr"), 0);
    auto fr = source.value()->currentLayout();
    ASSERT_TRUE(fr && fr->keys);
    EXPECT_NE(fr->id, us->id);
    EXPECT_EQ((*fr->keys)[12], u"a");
    EXPECT_EQ((*fr->keys)[0], u"q");
    EXPECT_EQ((*fr->keys)[33], u"^");  // a dead key gives its own character
    EXPECT_EQ(source.value()->currentAsciiCapableLayout(), fr);

    // And the injector types "a" on the key that types it there.
    X11TestWindow window(100, 100, 200, 100);
    window.focus();
    auto injector = makeInjector();
    ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyDown, 12), PostTarget::system()));
    ASSERT_TRUE(injector->inject(key(InjectedEvent::Kind::keyUp, 12), PostTarget::system()));
    ASSERT_TRUE(injector->inject(text(u"qa"), PostTarget::system()));
    ASSERT_TRUE(injector->sync());
    window.waitForTyped(3);
    EXPECT_EQ(window.typed(), U"aqa");
}

}  // namespace
}  // namespace taluvar
