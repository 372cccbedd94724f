#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/OSEvent.h"
#include "core/safety/StackedWindow.h"
#include "core/wire/DisplayGeometry.h"
#include "core/wire/Geometry.h"
#include "core/wire/Mapping.h"

namespace taluvar {

// What may be captured and acted on when a session is bound to a target
// application. Everything here is a pure function of its arguments.
class CaptureSource {
  public:
    enum Value { display, targetApp, refuse };

    // One window as the screen capturer lists it.
    struct Window {
        int32_t pid = 0;
        bool onScreen = false;
        int64_t layer = 0;  // 0 is the layer of normal application windows
        friend bool operator==(const Window&, const Window&) = default;
    };

    // Where a planned event would land off target, and the window in front there.
    struct Hit {
        Point point;
        std::optional<StackedWindow> blocker;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    constexpr CaptureSource(Value value) : m_value(value) {}  // NOLINT(google-explicit-constructor)
    constexpr operator Value() const { return m_value; }      // NOLINT(google-explicit-constructor)

    [[nodiscard]] std::string_view rawValue() const;
    [[nodiscard]] static std::optional<CaptureSource> fromRawValue(std::string_view raw);

    [[nodiscard]] static CaptureSource choose(const std::optional<std::string>& targetApp,
                                              bool appCapturable);
    [[nodiscard]] static bool capturable(int32_t pid, const std::vector<Window>& windows);
    // The region around the target's windows (at least 8 x 8 points each), padded and kept on the display.
    [[nodiscard]] static std::optional<DisplayGeometry> cropRegion(const std::vector<Rect>& windows,
                                                                   const DisplayGeometry& display,
                                                                   double pad);
    // The windows clipped to the mapped display, as [x, y, width, height] in screenshot pixels.
    [[nodiscard]] static std::vector<std::array<int64_t, 4>> maskRects(const std::vector<Rect>& windows,
                                                                       const Mapping& mapping);

    // The first pointer event of the plan that would land outside the target's
    // windows. Presses, releases, scrolls and the drags of a move while a button
    // is held count; letting go of a held button (no position) never does.
    [[nodiscard]] static std::optional<Hit> offTarget(const std::vector<OSEvent>& events,
                                                      const std::vector<StackedWindow>& stack, Point pointer);
    [[nodiscard]] static std::optional<Point> offWindow(const std::vector<OSEvent>& events,
                                                        const std::vector<StackedWindow>& stack,
                                                        Point pointer);
    // Every rectangle (front-most first) is a target window.
    [[nodiscard]] static std::optional<Point> offWindow(const std::vector<OSEvent>& events,
                                                        const std::vector<Rect>& windows, Point pointer);

  private:
    Value m_value;
};

}  // namespace taluvar
