#include "backends/x11/X11Connection.h"

#include <cstdlib>
#include <string>

#include "core/system/Log.h"

namespace taluvar {

namespace {

std::string connectionErrorText(int code) {
    switch (code) {
        case XCB_CONN_ERROR:
            return "the connection broke";
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
            return "an extension is not supported";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return "out of memory";
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
            return "a request was too long";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "the display name could not be parsed";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return "the display has no such screen";
        default:
            return "error " + std::to_string(code);
    }
}

const char* errorName(uint8_t code) {
    switch (code) {
        case 1:
            return "BadRequest";
        case 2:
            return "BadValue";
        case 3:
            return "BadWindow";
        case 4:
            return "BadPixmap";
        case 5:
            return "BadAtom";
        case 6:
            return "BadCursor";
        case 7:
            return "BadFont";
        case 8:
            return "BadMatch";
        case 9:
            return "BadDrawable";
        case 10:
            return "BadAccess";
        case 11:
            return "BadAlloc";
        case 12:
            return "BadColor";
        case 13:
            return "BadGC";
        case 14:
            return "BadIDChoice";
        case 15:
            return "BadName";
        case 16:
            return "BadLength";
        case 17:
            return "BadImplementation";
        default:
            return nullptr;
    }
}

}  // namespace

PlatformResult<std::shared_ptr<X11Connection>> X11Connection::open(std::optional<std::string> displayName) {
    if (!displayName) {
        const char* env = std::getenv("DISPLAY");
        if (env == nullptr || *env == '\0') {
            return PlatformError{"No X display: DISPLAY is not set."};
        }
        displayName = env;
    }
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(displayName->c_str(), &screenNumber);
    if (int code = xcb_connection_has_error(conn); code != 0) {
        xcb_disconnect(conn);
        return PlatformError{"Cannot open the X display \"" + *displayName +
                             "\": " + connectionErrorText(code) + "."};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0 || it.data == nullptr) {
        xcb_disconnect(conn);
        return PlatformError{"The X display \"" + *displayName + "\" has no screen " +
                             std::to_string(screenNumber) + "."};
    }
    return std::shared_ptr<X11Connection>(new X11Connection(conn, it.data, screenNumber, *displayName));
}

X11Connection::X11Connection(xcb_connection_t* conn, xcb_screen_t* screen, int screenNumber,
                             std::string displayName)
    : m_conn(conn), m_screen(screen), m_screenNumber(screenNumber), m_displayName(std::move(displayName)) {}

X11Connection::~X11Connection() {
    xcb_disconnect(m_conn);
}

bool X11Connection::alive() const {
    return xcb_connection_has_error(m_conn) == 0;
}

std::optional<PlatformError> X11Connection::brokenError() const {
    int code = xcb_connection_has_error(m_conn);
    if (code == 0) return std::nullopt;
    return PlatformError{"The connection to the X display \"" + m_displayName +
                         "\" is gone: " + connectionErrorText(code) + "."};
}

const X11Extensions& X11Connection::extensions() {
    std::call_once(m_probed, [this] {
        m_extensions = X11Extensions::probe(m_conn);
        Log::write(LogCategory::platform, LogLevel::debug,
                   "X extensions on " + m_displayName + ": " + m_extensions.describe());
    });
    return m_extensions;
}

xcb_atom_t X11Connection::atom(std::string_view name) {
    std::string key(name);
    {
        std::lock_guard lock(m_atomLock);
        if (auto it = m_atoms.find(key); it != m_atoms.end()) return it->second;
    }
    auto cookie = xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(key.size()), key.data());
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_conn, cookie, nullptr));
    if (!reply) return XCB_ATOM_NONE;
    std::lock_guard lock(m_atomLock);
    m_atoms[key] = reply->atom;
    return reply->atom;
}

PlatformError X11Connection::describe(const xcb_generic_error_t& error, std::string_view what) {
    std::string text(what);
    text += " failed: X error ";
    if (const char* name = errorName(error.error_code)) {
        text += name;
    } else {
        text += std::to_string(error.error_code);
    }
    text += " (request " + std::to_string(error.major_code) + "." + std::to_string(error.minor_code) +
            ", value " + std::to_string(error.resource_id) + ").";
    return PlatformError{text};
}

std::optional<PlatformError> X11Connection::check(xcb_void_cookie_t cookie, std::string_view what) {
    XcbReply<xcb_generic_error_t> error(xcb_request_check(m_conn, cookie));
    if (error) return describe(*error, what);
    if (auto broken = brokenError()) return broken;
    return std::nullopt;
}

PlatformStatus X11Connection::sync(std::string_view what) {
    // GetInputFocus is the cheapest request with a reply; once its reply is
    // in, every error of an earlier request has been queued.
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    if (auto broken = brokenError()) return *broken;
    if (auto error = drainErrors(what)) return *error;
    return {};
}

std::optional<PlatformError> X11Connection::drainErrors(std::string_view what) {
    std::optional<PlatformError> first;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_conn)) {
        if (event->response_type == 0 && !first) {
            first = describe(*reinterpret_cast<xcb_generic_error_t*>(event), what);
        }
        std::free(event);
    }
    return first;
}

}  // namespace taluvar
