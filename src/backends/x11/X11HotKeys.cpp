#include "backends/x11/X11HotKeys.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "backends/x11/X11Connection.h"
#include "backends/x11/X11KeyCodes.h"
#include "core/commands/Keys.h"

namespace taluvar {

namespace {

constexpr uint8_t badAccess = 10;
constexpr uint32_t numLockKeysym = 0xff7f;
constexpr uint16_t comboMods = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The flag a modifier key holds down; 0 for Caps Lock, which locks rather than holds.
std::optional<uint64_t> modifierFlag(uint16_t code) {
    switch (code) {
        case 54:
        case 55:
            return Keys::commandMask;
        case 56:
        case 60:
            return Keys::shiftMask;
        case 58:
        case 61:
            return Keys::optionMask;
        case 59:
        case 62:
            return Keys::controlMask;
        case 63:
            return Keys::functionMask;
        case 57:
            return 0;
        default:
            return std::nullopt;
    }
}

// Command is the Super key on Mod4 and option the Alt key on Mod1, as on
// every stock X keyboard map.
uint16_t xModifiers(uint64_t flags) {
    uint16_t mods = 0;
    if (flags & Keys::shiftMask) mods |= XCB_MOD_MASK_SHIFT;
    if (flags & Keys::controlMask) mods |= XCB_MOD_MASK_CONTROL;
    if (flags & Keys::optionMask) mods |= XCB_MOD_MASK_1;
    if (flags & Keys::commandMask) mods |= XCB_MOD_MASK_4;
    return mods;
}

// The modifier that Num Lock sets; Mod2 on almost every keyboard map.
uint16_t numLockMask(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> keys(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, first, static_cast<uint8_t>(count)), nullptr));
    XcbReply<xcb_get_modifier_mapping_reply_t> mods(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!keys || !mods || keys->keysyms_per_keycode == 0) return XCB_MOD_MASK_2;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keys.get());
    const int symCount = xcb_get_keyboard_mapping_keysyms_length(keys.get());
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods.get());
    const int perMod = mods->keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod) {
        for (int k = 0; k < perMod; ++k) {
            const xcb_keycode_t code = codes[mod * perMod + k];
            if (code < first) continue;
            const int at = (code - first) * keys->keysyms_per_keycode;
            for (int j = 0; j < keys->keysyms_per_keycode && at + j < symCount; ++j) {
                if (syms[at + j] == numLockKeysym) return static_cast<uint16_t>(1u << mod);
            }
        }
    }
    return XCB_MOD_MASK_2;
}

}  // namespace

// What the tokens, the reader thread and the events it posted share. Every
// member is guarded by mutex, except heldModifiers (the thread's own).
struct X11HotKeys::Shared : std::enable_shared_from_this<X11HotKeys::Shared> {
    struct Grab {
        uint8_t keycode = 0;
        uint16_t mods = 0;
        std::function<void(Phase)> onEvent;
        bool down = false;
    };

    std::shared_ptr<MainThreadDispatcher> main;
    std::optional<std::string> displayName;

    std::mutex mutex;
    std::shared_ptr<X11Connection> conn;
    std::thread thread;
    int wake[2] = {-1, -1};
    std::shared_ptr<std::atomic<bool>> stopping;
    uint16_t numLock = XCB_MOD_MASK_2;
    std::optional<uint8_t> xinputOpcode;
    uint64_t next = 0;
    std::map<uint64_t, Grab> grabs;
    std::map<uint64_t, std::function<void(const KeyWatchEvent&)>> watchers;

    std::set<uint16_t> heldModifiers;

    // A reader thread with its connection, ended without the lock held: the
    // thread takes the lock for every event it reads.
    struct Reader {
        std::thread thread;
        std::array<int, 2> wake{-1, -1};
        std::shared_ptr<std::atomic<bool>> stopping;
        std::shared_ptr<X11Connection> conn;
        void end();
    };
    std::vector<Reader> retired;

    [[nodiscard]] std::optional<HotKeyError> open();
    [[nodiscard]] Reader takeReader();
    void run(xcb_connection_t* c, int wakeFd, std::shared_ptr<std::atomic<bool>> stop);
    // A request made here may have read events into the connection's queue
    // that the thread, asleep on the socket, would not see until more came.
    void nudge() const {
        char byte = 0;
        if (wake[1] >= 0) (void)::write(wake[1], &byte, 1);
    }
    void handle(const xcb_generic_event_t& event);
    void post(std::function<void(Shared&)> work);
    void deliver(uint64_t id, Phase phase);
    void deliver(uint64_t id, const KeyWatchEvent& event);
    [[nodiscard]] std::array<uint16_t, 4> variants(uint16_t mods) const {
        return {mods, static_cast<uint16_t>(mods | XCB_MOD_MASK_LOCK), static_cast<uint16_t>(mods | numLock),
                static_cast<uint16_t>(mods | XCB_MOD_MASK_LOCK | numLock)};
    }
    void ungrab(uint8_t keycode, uint16_t mods);
    [[nodiscard]] std::optional<PlatformError> selectRawKeys(bool on);
};

namespace {

class GrabToken final : public HotKeyToken {
  public:
    GrabToken(std::shared_ptr<X11HotKeys::Shared> shared, uint64_t id)
        : m_shared(std::move(shared)), m_id(id) {}
    ~GrabToken() override {
        std::lock_guard lock(m_shared->mutex);
        auto it = m_shared->grabs.find(m_id);
        if (it == m_shared->grabs.end()) return;
        const auto grab = it->second;
        m_shared->grabs.erase(it);
        m_shared->ungrab(grab.keycode, grab.mods);
        m_shared->nudge();
    }

  private:
    std::shared_ptr<X11HotKeys::Shared> m_shared;
    uint64_t m_id;
};

class WatchToken final : public HotKeyToken {
  public:
    WatchToken(std::shared_ptr<X11HotKeys::Shared> shared, uint64_t id)
        : m_shared(std::move(shared)), m_id(id) {}
    ~WatchToken() override {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->watchers.erase(m_id) == 0 || !m_shared->watchers.empty()) return;
        (void)m_shared->selectRawKeys(false);
        m_shared->nudge();
    }

  private:
    std::shared_ptr<X11HotKeys::Shared> m_shared;
    uint64_t m_id;
};

}  // namespace

std::optional<HotKeyError> X11HotKeys::Shared::open() {
    if (conn && conn->alive()) return std::nullopt;
    // A server that went away leaves a thread that has stopped reading.
    if (conn || thread.joinable()) retired.push_back(takeReader());
    auto opened = X11Connection::open(displayName);
    if (!opened) return HotKeyError{HotKeyFailure::unavailable, opened.error().message};
    auto c = std::move(opened).value();
    xcb_connection_t* x = c->get();

    // Without this a held key repeats as release-press pairs, which would end
    // and restart a push-to-talk many times a second.
    const X11Extensions& ext = c->extensions();
    if (ext.xkb) {
        XcbReply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
            x,
            xcb_xkb_per_client_flags(x, XCB_XKB_ID_USE_CORE_KBD,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr));
    }
    numLock = numLockMask(x);

    xinputOpcode.reset();
    if (ext.hasXInput2()) xinputOpcode = ext.xinputOpcode;

    if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        return HotKeyError{HotKeyFailure::failed, "cannot watch the keyboard (no pipe)"};
    }
    conn = std::move(c);
    heldModifiers.clear();
    stopping = std::make_shared<std::atomic<bool>>(false);
    thread = std::thread([this, x, fd = wake[0], stop = stopping] { run(x, fd, stop); });
    return std::nullopt;
}

X11HotKeys::Shared::Reader X11HotKeys::Shared::takeReader() {
    Reader r{std::move(thread), {wake[0], wake[1]}, std::move(stopping), std::move(conn)};
    wake[0] = wake[1] = -1;
    conn.reset();
    return r;
}

void X11HotKeys::Shared::Reader::end() {
    if (thread.joinable()) {
        // A full pipe wakes the thread as well, and it sees the flag.
        stopping->store(true);
        char byte = 1;
        (void)::write(wake[1], &byte, 1);
        thread.join();
    }
    for (int& fd : wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    conn.reset();
}

void X11HotKeys::Shared::run(xcb_connection_t* c, int wakeFd, std::shared_ptr<std::atomic<bool>> stop) {
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            handle(*event);
            std::free(event);
        }
        if (xcb_connection_has_error(c) || stop->load()) return;
        fds[0].revents = fds[1].revents = 0;
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) {
            char bytes[64];
            while (::read(wakeFd, bytes, sizeof bytes) > 0) {
            }
        }
    }
}

void X11HotKeys::Shared::handle(const xcb_generic_event_t& event) {
    const uint8_t type = event.response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
        const bool press = type == XCB_KEY_PRESS;
        std::optional<uint64_t> hit;
        {
            std::lock_guard lock(mutex);
            for (auto& [id, grab] : grabs) {
                if (grab.keycode != key.detail) continue;
                // The release comes to the grab whatever modifiers are still held.
                if (press ? (grab.down || (key.state & comboMods) != grab.mods) : !grab.down) continue;
                grab.down = press;
                hit = id;
                break;
            }
        }
        if (hit) {
            const Phase phase = press ? Phase::pressed : Phase::released;
            post([id = *hit, phase](Shared& s) { s.deliver(id, phase); });
        }
        return;
    }
    if (type != XCB_GE_GENERIC) return;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    bool ours = false;
    {
        std::lock_guard lock(mutex);
        ours = xinputOpcode && ge.extension == *xinputOpcode;
    }
    if (!ours || (ge.event_type != XCB_INPUT_RAW_KEY_PRESS && ge.event_type != XCB_INPUT_RAW_KEY_RELEASE))
        return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
    const bool press = ge.event_type == XCB_INPUT_RAW_KEY_PRESS;
    const std::optional<uint16_t> code = x11::portableCode(static_cast<uint8_t>(raw.detail));
    const std::optional<uint64_t> flag = code ? modifierFlag(*code) : std::nullopt;
    KeyWatchEvent out;
    if (flag) {
        if (press) {
            heldModifiers.insert(*code);
        } else {
            heldModifiers.erase(*code);
        }
        out.kind = KeyWatchEvent::Kind::flagsChanged;
    } else if (press) {
        out.kind = KeyWatchEvent::Kind::keyDown;
    } else {
        return;
    }
    out.keyCode = code.value_or(KeyWatchEvent::unknownKey);
    for (uint16_t held : heldModifiers) out.flags |= modifierFlag(held).value_or(0);
    std::vector<uint64_t> ids;
    {
        std::lock_guard lock(mutex);
        for (const auto& [id, watcher] : watchers) ids.push_back(id);
    }
    for (uint64_t id : ids) post([id, out](Shared& s) { s.deliver(id, out); });
}

void X11HotKeys::Shared::post(std::function<void(Shared&)> work) {
    std::weak_ptr<Shared> weak = weak_from_this();
    main->post([weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

// On the main thread: a registration dropped since the event was read hears nothing.
void X11HotKeys::Shared::deliver(uint64_t id, Phase phase) {
    std::function<void(Phase)> callback;
    {
        std::lock_guard lock(mutex);
        auto it = grabs.find(id);
        if (it == grabs.end()) return;
        callback = it->second.onEvent;
    }
    if (callback) callback(phase);
}

void X11HotKeys::Shared::deliver(uint64_t id, const KeyWatchEvent& event) {
    std::function<void(const KeyWatchEvent&)> callback;
    {
        std::lock_guard lock(mutex);
        auto it = watchers.find(id);
        if (it == watchers.end()) return;
        callback = it->second;
    }
    if (callback) callback(event);
}

void X11HotKeys::Shared::ungrab(uint8_t keycode, uint16_t mods) {
    if (!conn) return;
    xcb_connection_t* c = conn->get();
    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t m : variants(mods)) cookies.push_back(xcb_ungrab_key_checked(c, keycode, conn->root(), m));
    // Waiting here means another client may take the combination as soon as this returns.
    for (auto cookie : cookies) std::free(xcb_request_check(c, cookie));
}

std::optional<PlatformError> X11HotKeys::Shared::selectRawKeys(bool on) {
    if (!conn) return PlatformError{"the X display is gone"};
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = on ? XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE : 0;
    auto cookie = xcb_input_xi_select_events_checked(conn->get(), conn->root(), 1, &mask.head);
    return conn->check(cookie, "Watching the keyboard");
}

X11HotKeys::X11HotKeys(std::shared_ptr<MainThreadDispatcher> mainThread,
                       std::optional<std::string> displayName)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->main = std::move(mainThread);
    m_shared->displayName = std::move(displayName);
}

X11HotKeys::~X11HotKeys() {
    std::vector<Shared::Reader> readers;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->grabs.clear();
        m_shared->watchers.clear();
        readers = std::move(m_shared->retired);
        readers.push_back(m_shared->takeReader());
    }
    // The grabs end with the connection.
    for (auto& reader : readers) reader.end();
}

HotKeyResult X11HotKeys::registerHotKey(uint16_t keyCode, uint64_t modifierFlags,
                                        std::function<void(Phase)> onEvent) {
    const std::optional<uint8_t> keycode = x11::xKeycode(keyCode);
    if (!keycode || (modifierFlags & Keys::functionMask)) {
        return HotKeyError{HotKeyFailure::unavailable,
                           "the key " + std::to_string(keyCode) + " has no place on an X keyboard"};
    }
    const uint16_t mods = xModifiers(modifierFlags);
    std::lock_guard lock(m_shared->mutex);
    if (auto failure = m_shared->open()) return *failure;
    for (const auto& [id, grab] : m_shared->grabs) {
        // The server would let this client grab it twice; ungrabbing one would then drop both.
        if (grab.keycode == *keycode && grab.mods == mods) {
            return HotKeyError{HotKeyFailure::alreadyTaken, "the combination is already registered"};
        }
    }
    xcb_connection_t* c = m_shared->conn->get();
    const xcb_window_t root = m_shared->conn->root();
    const auto variants = m_shared->variants(mods);
    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t m : variants) {
        cookies.push_back(
            xcb_grab_key_checked(c, 1, root, m, *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    std::optional<HotKeyError> failure;
    for (auto cookie : cookies) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (!error || failure) continue;
        if (error->error_code == badAccess) {
            failure = HotKeyError{HotKeyFailure::alreadyTaken, "another X client holds the combination"};
        } else {
            failure = HotKeyError{HotKeyFailure::failed,
                                  X11Connection::describe(*error, "Grabbing the key").message};
        }
    }
    if (!failure) {
        if (auto broken = m_shared->conn->brokenError())
            failure = HotKeyError{HotKeyFailure::failed, broken->message};
    }
    m_shared->nudge();
    if (failure) {
        // Lets go of the variants that did succeed; the others are not this client's to release.
        m_shared->ungrab(*keycode, mods);
        return *failure;
    }
    const uint64_t id = ++m_shared->next;
    m_shared->grabs[id] = Shared::Grab{*keycode, mods, std::move(onEvent), false};
    return std::unique_ptr<HotKeyToken>(std::make_unique<GrabToken>(m_shared, id));
}

HotKeyResult X11HotKeys::watchKeys(std::function<void(const KeyWatchEvent&)> onEvent) {
    std::lock_guard lock(m_shared->mutex);
    if (auto failure = m_shared->open()) return *failure;
    if (!m_shared->xinputOpcode) {
        return HotKeyError{HotKeyFailure::unavailable,
                           "the X display has no XInput 2, so keys cannot be watched"};
    }
    if (m_shared->watchers.empty()) {
        auto error = m_shared->selectRawKeys(true);
        m_shared->nudge();
        if (error) return HotKeyError{HotKeyFailure::failed, error->message};
    }
    const uint64_t id = ++m_shared->next;
    m_shared->watchers[id] = std::move(onEvent);
    return std::unique_ptr<HotKeyToken>(std::make_unique<WatchToken>(m_shared, id));
}

bool X11HotKeys::canSee(uint16_t keyCode) const {
    // Fn is handled inside the keyboard and never reaches the X server.
    return x11::xKeycode(keyCode).has_value();
}

std::optional<uint16_t> X11HotKeys::keyCodeForScanCode(uint32_t scanCode) const {
    if (scanCode > 0xFF) return std::nullopt;
    return x11::portableCode(static_cast<uint8_t>(scanCode));
}

}  // namespace taluvar
