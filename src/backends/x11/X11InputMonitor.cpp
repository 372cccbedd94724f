#include "backends/x11/X11InputMonitor.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/x11/X11KeyCodes.h"
#include "core/wire/Taluvar.h"

namespace taluvar {

// What the thread and the events it posted share: the callback, and whether
// the monitor still runs, so events queued before a stop are dropped.
struct X11InputMonitor::Shared {
    std::mutex lock;
    std::function<void(const MonitoredEvent&)> onEvent;
    bool running = true;
};

namespace {

// A raw key, button or motion event as the injector notes what it posts.
std::optional<PostedEvents::Event> postedForm(const xcb_generic_event_t* raw) {
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(raw);
    // Raw key, button and motion events share one layout.
    const auto* ev = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(raw);
    using K = PostedEvents::Kind;
    switch (ge->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
            return PostedEvents::Event{K::keyDown, ev->detail, {}, {}};
        case XCB_INPUT_RAW_KEY_RELEASE:
            return PostedEvents::Event{K::keyUp, ev->detail, {}, {}};
        case XCB_INPUT_RAW_BUTTON_PRESS:
            return PostedEvents::Event{K::buttonDown, ev->detail, {}, {}};
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            return PostedEvents::Event{K::buttonUp, ev->detail, {}, {}};
        case XCB_INPUT_RAW_MOTION: {
            // An XTEST pointer's axes 0 and 1 are the root position as posted.
            PostedEvents::Event e{K::motion, 0, {}, {}};
            const uint32_t* mask = xcb_input_raw_button_press_valuator_mask(ev);
            const int words = xcb_input_raw_button_press_valuator_mask_length(ev);
            const xcb_input_fp3232_t* values = xcb_input_raw_button_press_axisvalues_raw(ev);
            const int count = xcb_input_raw_button_press_axisvalues_raw_length(ev);
            int k = 0;
            for (int axis = 0; axis < words * 32 && k < count; ++axis) {
                if ((mask[axis / 32] & (1u << (axis % 32))) == 0) continue;
                if (axis == 0) e.x = values[k].integral;
                if (axis == 1) e.y = values[k].integral;
                ++k;
                if (axis >= 1) break;
            }
            return e;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

X11InputMonitor::X11InputMonitor(std::shared_ptr<MainThreadDispatcher> dispatcher,
                                 std::shared_ptr<PostedEvents> posted)
    : m_dispatcher(std::move(dispatcher)), m_posted(std::move(posted)) {}

X11InputMonitor::~X11InputMonitor() {
    stop();
}

PlatformStatus X11InputMonitor::selectEvents() {
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } masks[2]{};
    masks[0].head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    masks[0].head.mask_len = 1;
    masks[0].mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    masks[1].head.deviceid = XCB_INPUT_DEVICE_ALL;
    masks[1].head.mask_len = 1;
    masks[1].mask = XCB_INPUT_XI_EVENT_MASK_HIERARCHY;
    auto cookie = xcb_input_xi_select_events_checked(m_conn->get(), m_conn->root(), 1, &masks[0].head);
    if (auto error = m_conn->check(cookie, "Watching the input devices")) return *error;
    cookie = xcb_input_xi_select_events_checked(m_conn->get(), m_conn->root(), 1, &masks[1].head);
    if (auto error = m_conn->check(cookie, "Watching the input devices")) return *error;
    return {};
}

void X11InputMonitor::refreshXTestDevices() {
    xcb_connection_t* c = m_conn->get();
    XcbReply<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply) return;
    std::set<uint16_t> devices;
    auto it = xcb_input_xi_query_device_infos_iterator(reply.get());
    for (; it.rem > 0; xcb_input_xi_device_info_next(&it)) {
        std::string name(xcb_input_xi_device_info_name(it.data),
                         static_cast<size_t>(xcb_input_xi_device_info_name_length(it.data)));
        // The server names every XTEST slave "<master> XTEST pointer" or "... XTEST keyboard".
        if (name.find(" XTEST ") != std::string::npos) devices.insert(it.data->deviceid);
    }
    m_xtestDevices = std::move(devices);
}

PlatformStatus X11InputMonitor::start(std::function<void(const MonitoredEvent&)> onEvent) {
    std::lock_guard lock(m_lock);
    if (m_shared) return {};
    if (!m_posted) return PlatformError{"cannot create the input tap (no record of posted events)"};
    auto conn = X11Connection::open();
    if (!conn) return conn.error();
    m_conn = std::move(conn).value();
    const X11Extensions& ext = m_conn->extensions();
    if (!ext.hasXInput2()) {
        m_conn.reset();
        return PlatformError{"cannot create the input tap (the X display has no XInput 2)"};
    }
    m_xinputOpcode = ext.xinputOpcode;
    if (auto status = selectEvents(); !status) {
        m_conn.reset();
        return status;
    }
    refreshXTestDevices();
    if (::pipe(m_wake) != 0) {
        m_conn.reset();
        return PlatformError{"cannot create the input tap (no pipe)"};
    }
    m_buttonsDown = 0;
    m_shared = std::make_shared<Shared>();
    m_shared->onEvent = std::move(onEvent);
    m_thread = std::thread([this, shared = m_shared] { run(shared); });
    return {};
}

bool X11InputMonitor::setOnEventNow(std::function<void(const MonitoredEvent&)> onEvent) {
    std::lock_guard lock(m_nowLock);
    m_onEventNow = std::move(onEvent);
    return true;
}

void X11InputMonitor::reenable() {
    std::lock_guard lock(m_lock);
    // Raw events are never switched off by the server; selecting them again is harmless.
    if (m_conn) (void)selectEvents();
}

void X11InputMonitor::stop() {
    std::lock_guard lock(m_lock);
    if (!m_shared) return;
    {
        std::lock_guard shared(m_shared->lock);
        m_shared->running = false;
        m_shared->onEvent = nullptr;
    }
    char byte = 1;
    (void)::write(m_wake[1], &byte, 1);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
    m_shared.reset();
    m_conn.reset();
}

void X11InputMonitor::run(std::shared_ptr<Shared> shared) {
    xcb_connection_t* c = m_conn->get();
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            std::optional<MonitoredEvent> out;
            if ((raw->response_type & 0x7f) == XCB_GE_GENERIC) {
                auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(raw);
                if (ge->extension == m_xinputOpcode) {
                    // Raw key, button and motion events share their leading fields.
                    auto* ev = reinterpret_cast<xcb_input_raw_key_press_event_t*>(raw);
                    MonitoredEvent m;
                    if (m_xtestDevices.count(ev->sourceid)) {
                        if (auto seen = postedForm(raw); seen && m_posted->consume(*seen)) {
                            m.userData = Taluvar::eventTag;
                        }
                    }
                    switch (ge->event_type) {
                        case XCB_INPUT_RAW_KEY_PRESS:
                        case XCB_INPUT_RAW_KEY_RELEASE: {
                            bool press = ge->event_type == XCB_INPUT_RAW_KEY_PRESS;
                            auto code = x11::portableCode(static_cast<uint8_t>(ev->detail));
                            if (code && *code >= 54 && *code <= 63) {
                                m.kind = MonitoredEvent::Kind::flagsChanged;
                            } else {
                                m.kind = press ? MonitoredEvent::Kind::keyDown : MonitoredEvent::Kind::keyUp;
                                m.keyCode = code;
                            }
                            out = m;
                            break;
                        }
                        case XCB_INPUT_RAW_BUTTON_PRESS:
                        case XCB_INPUT_RAW_BUTTON_RELEASE: {
                            bool press = ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
                            uint32_t b = ev->detail;
                            if (b >= 4 && b <= 7) {
                                if (press) {
                                    m.kind = MonitoredEvent::Kind::scroll;
                                    out = m;
                                }
                            } else if (b >= 1 && b <= 3) {
                                m.button = b == 1   ? PointerButton::left
                                           : b == 2 ? PointerButton::middle
                                                    : PointerButton::right;
                                m.kind =
                                    press ? MonitoredEvent::Kind::mouseDown : MonitoredEvent::Kind::mouseUp;
                                const int bit = 1 << (b - 1);
                                m_buttonsDown = press ? (m_buttonsDown | bit) : (m_buttonsDown & ~bit);
                                out = m;
                            }
                            break;
                        }
                        case XCB_INPUT_RAW_MOTION:
                            // A drag belongs to the button held, left before right before middle,
                            // so that a middle-button drag can be told apart.
                            m.kind = m_buttonsDown != 0 ? MonitoredEvent::Kind::mouseDrag
                                                        : MonitoredEvent::Kind::mouseMove;
                            m.button = (m_buttonsDown & 1)   ? PointerButton::left
                                       : (m_buttonsDown & 4) ? PointerButton::right
                                       : (m_buttonsDown & 2) ? PointerButton::middle
                                                             : PointerButton::left;
                            out = m;
                            break;
                        case XCB_INPUT_HIERARCHY:
                            refreshXTestDevices();
                            break;
                        default:
                            break;
                    }
                }
            }
            std::free(raw);
            if (out) {
                {
                    std::lock_guard lock(m_nowLock);
                    if (m_onEventNow) m_onEventNow(*out);
                }
                m_dispatcher->post([shared, event = *out] {
                    std::function<void(const MonitoredEvent&)> callback;
                    {
                        std::lock_guard lock(shared->lock);
                        if (!shared->running) return;
                        callback = shared->onEvent;
                    }
                    if (callback) callback(event);
                });
            }
        }
        if (xcb_connection_has_error(c)) return;
        fds[0].revents = fds[1].revents = 0;
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
    }
}

}  // namespace taluvar
