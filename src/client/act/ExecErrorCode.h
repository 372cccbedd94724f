#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/wire/Codec.h"

namespace taluvar {

// Why a command was refused or failed: the code that starts the error text
// the brain reads, followed by ": " and a detail where there is one. A failed
// post has no code; its text is the poster's own.
enum class ExecErrorCode {
    noFrameMapping,         // a pointer command before any frame
    backgroundUnavailable,  // background mode without its path
    noTargetApp,            // no application to act on
    targetChanged,          // held input belonged to another application
    offTargetWindow,        // a point off the bound target's visible windows, or open/quit while bound
    invalidUrl,             // an address that is not one
    appNotFound,            // no such application
    openFailed,             // a place or an application could not be opened
    openUrlFailed,          // an address could not be opened
    quitFailed,             // an application could not be quit
};

constexpr std::array<std::pair<ExecErrorCode, std::string_view>, 10> enumStrings(ExecErrorCode) {
    return {{{ExecErrorCode::noFrameMapping, "no_frame_mapping"},
             {ExecErrorCode::backgroundUnavailable, "background_unavailable"},
             {ExecErrorCode::noTargetApp, "no_target_app"},
             {ExecErrorCode::targetChanged, "target_changed"},
             {ExecErrorCode::offTargetWindow, "off_target_window"},
             {ExecErrorCode::invalidUrl, "invalid_url"},
             {ExecErrorCode::appNotFound, "app_not_found"},
             {ExecErrorCode::openFailed, "open_failed"},
             {ExecErrorCode::openUrlFailed, "open_url_failed"},
             {ExecErrorCode::quitFailed, "quit_failed"}}};
}

[[nodiscard]] constexpr std::string_view rawValue(ExecErrorCode code) {
    return codec::toString(code);
}

}  // namespace taluvar
