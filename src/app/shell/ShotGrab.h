#pragma once

#include <QImage>
#include <chrono>

#include "client/platform/DisplaySource.h"
#include "client/platform/ScreenSource.h"

namespace taluvar {

// One picture of a screen area, taken through the platform's own capture:
// what the screenshot script saves of each screen from its printed frame.
namespace ShotGrab {

// frame: global points. Waits for the first complete sample, at most `wait`.
[[nodiscard]] PlatformResult<QImage> grab(ScreenSource& screen, DisplaySource& displays, const Rect& frame,
                                          std::chrono::milliseconds wait = std::chrono::milliseconds(3000));

// "x,y,w,h" in whole numbers; none when it is not four numbers with a positive size.
[[nodiscard]] std::optional<Rect> parseFrame(const std::string& text);

}  // namespace ShotGrab

}  // namespace taluvar
