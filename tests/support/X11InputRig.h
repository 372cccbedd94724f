#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "backends/x11/X11Connection.h"
#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11InputInjector.h"
#include "backends/x11/X11KeyboardLayoutSource.h"
#include "backends/x11/X11WindowList.h"
#include "client/input/KeyboardLayout.h"
#include "client/input/NativeEventPoster.h"
#include "client/input/PostedEvents.h"
#include "core/wire/Mapping.h"

namespace taluvar::test {

// The real display's input path as the application wires it: the XTest
// injector, the window list, the keyboard layout and a poster that reads the
// server's pointer; `screen` maps the whole root at scale 1. An executor goes
// on top.
struct X11InputRig {
    std::shared_ptr<X11Connection> conn = X11Connection::open().value();
    std::shared_ptr<X11InputInjector> injector =
        X11InputInjector::create(std::make_shared<PostedEvents>()).value();
    std::shared_ptr<X11KeyboardLayoutSource> layouts = X11KeyboardLayoutSource::create().value();
    std::shared_ptr<X11DisplaySource> displays = std::make_shared<X11DisplaySource>(conn);
    std::shared_ptr<X11WindowList> windows = std::make_shared<X11WindowList>(conn);
    std::shared_ptr<KeyboardLayout> layout = std::make_shared<KeyboardLayout>(layouts);
    std::shared_ptr<NativeEventPoster> poster = std::make_shared<NativeEventPoster>(
        injector, windows, [this]() -> std::optional<Point> { return pointer(); }, layout);
    Mapping screen{conn->screen()->width_in_pixels, conn->screen()->height_in_pixels,
                   DisplayGeometry{1, 0, 0, double(conn->screen()->width_in_pixels),
                                   double(conn->screen()->height_in_pixels), 1}};

    std::optional<Point> pointer() const {
        auto p = displays->pointerLocation();
        return p ? std::optional<Point>(p.value()) : std::nullopt;
    }
};

// Puts the US layout back whatever the test did to the keyboard.
struct LayoutGuard {
    LayoutGuard() = default;
    LayoutGuard(const LayoutGuard&) = delete;
    LayoutGuard& operator=(const LayoutGuard&) = delete;
    ~LayoutGuard() { EXPECT_EQ(std::system("setxkbmap us"), 0); }
};

}  // namespace taluvar::test
