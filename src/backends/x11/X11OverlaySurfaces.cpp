#include "backends/x11/X11OverlaySurfaces.h"

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace taluvar {

namespace {

constexpr auto compositorRecheck = std::chrono::seconds(1);

int16_t clamp16(double v) {
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

// Whole pixels covering each rectangle; empty ones are left out.
std::vector<xcb_rectangle_t> pixels(const std::vector<Rect>& area) {
    std::vector<xcb_rectangle_t> out;
    out.reserve(area.size());
    for (const Rect& r : area) {
        if (r.isEmpty() || !std::isfinite(r.minX()) || !std::isfinite(r.minY()) || !std::isfinite(r.maxX()) ||
            !std::isfinite(r.maxY()))
            continue;
        double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
        double x1 = std::ceil(r.maxX()), y1 = std::ceil(r.maxY());
        xcb_rectangle_t px{clamp16(x0), clamp16(y0), static_cast<uint16_t>(std::clamp(x1 - x0, 0.0, 65535.0)),
                           static_cast<uint16_t>(std::clamp(y1 - y0, 0.0, 65535.0))};
        if (px.width > 0 && px.height > 0) out.push_back(px);
    }
    return out;
}

std::string windowText(int64_t window) {
    return "window " + std::to_string(window);
}

}  // namespace

PlatformResult<std::shared_ptr<X11OverlaySurfaces>> X11OverlaySurfaces::create(
    std::optional<std::string> displayName) {
    auto conn = X11Connection::open(std::move(displayName));
    if (!conn) return conn.error();
    const X11Extensions& ext = conn.value()->extensions();
    if (!ext.xfixes)
        return PlatformError{
            "The X server has no XFixes extension, so the overlay cannot let clicks through."};
    if (ext.xfixes->major < 2)
        return PlatformError{"The X server's XFixes extension is too old for click-through windows."};
    if (!ext.shape)
        return PlatformError{"The X server has no Shape extension, so the overlay cannot be shaped."};
    return std::shared_ptr<X11OverlaySurfaces>(new X11OverlaySurfaces(std::move(conn).value()));
}

X11OverlaySurfaces::X11OverlaySurfaces(std::shared_ptr<X11Connection> conn) : m_conn(std::move(conn)) {}

PlatformStatus X11OverlaySurfaces::setInputArea(int64_t window, const std::vector<Rect>& area) {
    xcb_connection_t* c = m_conn->get();
    auto rects = pixels(area);
    xcb_xfixes_region_t region = xcb_generate_id(c);
    xcb_xfixes_create_region(c, region, static_cast<uint32_t>(rects.size()), rects.data());
    auto cookie = xcb_xfixes_set_window_shape_region_checked(c, static_cast<xcb_window_t>(window),
                                                             XCB_SHAPE_SK_INPUT, 0, 0, region);
    xcb_xfixes_destroy_region(c, region);
    if (auto error = m_conn->check(cookie, "setting the input area of " + windowText(window))) return *error;
    return {};
}

PlatformStatus X11OverlaySurfaces::setShownArea(int64_t window,
                                                const std::optional<std::vector<Rect>>& area) {
    xcb_connection_t* c = m_conn->get();
    auto w = static_cast<xcb_window_t>(window);
    // Sent without waiting for the answer: a moving buddy reshapes its panel
    // at every frame. An error shows at the next call.
    if (auto error = m_conn->drainErrors("shaping " + windowText(window))) return *error;
    if (!area) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w, 0, 0, XCB_PIXMAP_NONE);
    } else {
        auto rects = pixels(*area);
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                             static_cast<uint32_t>(rects.size()), rects.data());
    }
    xcb_flush(c);
    if (auto broken = m_conn->brokenError()) return *broken;
    return {};
}

PlatformResult<bool> X11OverlaySurfaces::compositorRunning() {
    auto now = std::chrono::steady_clock::now();
    if (m_compositor && now - m_compositorRead < compositorRecheck) return *m_compositor;
    xcb_connection_t* c = m_conn->get();
    xcb_atom_t selection = m_conn->atom("_NET_WM_CM_S" + std::to_string(m_conn->screenNumber()));
    if (selection == XCB_ATOM_NONE) return PlatformError{"Cannot name the compositor selection."};
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!owner) {
        if (auto broken = m_conn->brokenError()) return *broken;
        return PlatformError{"Cannot ask the X server whether a compositor runs."};
    }
    m_compositor = owner->owner != XCB_WINDOW_NONE;
    m_compositorRead = now;
    return *m_compositor;
}

PlatformStatus X11OverlaySurfaces::takeKeyboard(int64_t window) {
    xcb_connection_t* c = m_conn->get();
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (focus && focus->focus != static_cast<xcb_window_t>(window)) m_focusBefore = focus->focus;
    auto cookie = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window),
                                              XCB_CURRENT_TIME);
    if (auto error = m_conn->check(cookie, "giving the keyboard to " + windowText(window))) return *error;
    return {};
}

PlatformStatus X11OverlaySurfaces::returnKeyboard(int64_t window) {
    xcb_connection_t* c = m_conn->get();
    std::optional<uint32_t> before = m_focusBefore;
    m_focusBefore.reset();
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The user moved on to another window meanwhile: leave the keyboard there.
    if (!focus || focus->focus != static_cast<xcb_window_t>(window)) return {};
    auto target = static_cast<xcb_window_t>(before ? *before : uint32_t{XCB_INPUT_FOCUS_POINTER_ROOT});
    auto cookie = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
    if (m_conn->check(cookie, "giving the keyboard back")) {
        // The window that had it is gone: the keyboard follows the pointer.
        auto fallback = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT,
                                                    XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        if (auto error = m_conn->check(fallback, "giving the keyboard back")) return *error;
    }
    return {};
}

}  // namespace taluvar
