#include "companion/view/DisplayScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace taluvar {

namespace {

// A screen's frame in global points: Qt's device-independent pixels scaled
// back to the window system's.
Rect frameOf(const QScreen& screen) {
    QRect g = screen.geometry();
    double s = screen.devicePixelRatio();
    return Rect(g.x() * s, g.y() * s, g.width() * s, g.height() * s);
}

}  // namespace

QScreen* DisplayScreens::screen(DisplaySource& displays, uint32_t displayID) {
    auto bounds = displays.bounds(displayID);
    if (!bounds.ok()) return nullptr;
    for (QScreen* s : QGuiApplication::screens()) {
        if (frameOf(*s) == bounds.value()) return s;
    }
    return nullptr;
}

std::optional<uint32_t> DisplayScreens::display(DisplaySource& displays, const QScreen& screen) {
    auto ids = displays.activeDisplays();
    if (!ids.ok()) return std::nullopt;
    Rect frame = frameOf(screen);
    for (uint32_t id : ids.value()) {
        auto bounds = displays.bounds(id);
        if (bounds.ok() && bounds.value() == frame) return id;
    }
    return std::nullopt;
}

}  // namespace taluvar
