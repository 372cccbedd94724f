#include "backends/x11/X11DisplaySource.h"

#include <xcb/randr.h>

#include <string>

namespace taluvar {

X11DisplaySource::X11DisplaySource(std::shared_ptr<X11Connection> conn) : m_conn(std::move(conn)) {}

PlatformResult<std::vector<X11DisplaySource::Monitor>> X11DisplaySource::monitors() {
    xcb_connection_t* c = m_conn->get();
    std::vector<Monitor> list;
    if (m_conn->extensions().randr) {
        XcbReply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, m_conn->root(), 1), nullptr));
        if (reply) {
            auto it = xcb_randr_get_monitors_monitors_iterator(reply.get());
            for (; it.rem > 0; xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* m = it.data;
                Monitor monitor{m->name,
                                Rect{double(m->x), double(m->y), double(m->width), double(m->height)}};
                if (m->primary) {
                    list.insert(list.begin(), monitor);
                } else {
                    list.push_back(monitor);
                }
            }
        }
    }
    if (auto broken = m_conn->brokenError()) return *broken;
    if (list.empty()) {
        const xcb_screen_t* s = m_conn->screen();
        list.push_back(Monitor{1, Rect{0, 0, double(s->width_in_pixels), double(s->height_in_pixels)}});
    }
    return list;
}

PlatformResult<std::vector<uint32_t>> X11DisplaySource::activeDisplays() {
    auto list = monitors();
    if (!list) return list.error();
    std::vector<uint32_t> ids;
    for (const Monitor& m : list.value()) ids.push_back(m.id);
    return ids;
}

PlatformResult<uint32_t> X11DisplaySource::mainDisplay() {
    auto list = monitors();
    if (!list) return list.error();
    return list.value().front().id;
}

PlatformResult<Rect> X11DisplaySource::bounds(uint32_t displayId) {
    auto list = monitors();
    if (!list) return list.error();
    for (const Monitor& m : list.value()) {
        if (m.id == displayId) return m.bounds;
    }
    return PlatformError{"No display " + std::to_string(displayId) + " on the X display \"" +
                         m_conn->displayName() + "\"."};
}

std::optional<DisplayMode> X11DisplaySource::currentMode(uint32_t displayId) {
    auto b = bounds(displayId);
    if (!b) return std::nullopt;
    // X has no point scaling of its own: one root pixel is one point.
    return DisplayMode{b.value().size.width, b.value().size.width};
}

PlatformResult<Point> X11DisplaySource::pointerLocation() {
    xcb_connection_t* c = m_conn->get();
    XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_conn->root()), nullptr));
    if (!reply) {
        if (auto broken = m_conn->brokenError()) return *broken;
        return PlatformError{"Cannot read the pointer position."};
    }
    return Point{double(reply->root_x), double(reply->root_y)};
}

}  // namespace taluvar
