#include "app/shell/StartupMark.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "core/system/Log.h"

namespace taluvar {

void markStartup(std::string_view stage) {
    if (!Log::shows(LogCategory::app, LogLevel::debug)) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    char at[48];
    std::snprintf(at, sizeof at, " at %.3f ms", ms);
    Log::write(LogCategory::app, LogLevel::debug, "start-up: " + std::string(stage) + at);
}

}  // namespace taluvar
