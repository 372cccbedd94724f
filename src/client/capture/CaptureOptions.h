#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace taluvar {

// The screen capturer's settings, with their defaults.
struct CaptureOptions {
    double maxFPS = 4;
    int64_t maxEdge = 1024;
    double jpegQuality = 0.55;
    double heartbeat = 1;  // seconds without a frame before an unchanged one is sent
    bool includeOwnWindows = false;
    std::optional<std::string> targetApp;  // a decimal process id, or a name
    double targetWait = 5;                 // seconds
    bool cropToTarget = true;
    uint32_t displayID = 0;  // the main display; the capturer fills it when it is made
};

}  // namespace taluvar
