#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/wire/Codec.h"

namespace taluvar {

// The path a command took, as its result names it to the brain.
enum class ExecVia {
    none,               // nothing was carried out
    noop,               // nothing needed doing
    dryRun,             // recorded only
    hidEvents,          // posted to the whole system
    pidEvents,          // posted to one process
    systemShortcut,     // a system shortcut, posted to the whole system from background mode
    axRead,             // an element read through accessibility
    axConfirm,          // return or escape as the focused element's action
    axInsert,           // text inserted at the selection
    axValue,            // text appended to the whole value
    axFocus,            // a text element focused
    axPress,            // an element pressed
    workspaceOpen,      // a place, an address or an application opened
    workspaceActivate,  // a running application brought forward
    workspaceQuit,      // an application asked to quit
    alreadyClosed,      // the application to quit was not running
};

constexpr std::array<std::pair<ExecVia, std::string_view>, 16> enumStrings(ExecVia) {
    return {{{ExecVia::none, "none"},
             {ExecVia::noop, "noop"},
             {ExecVia::dryRun, "dry-run"},
             {ExecVia::hidEvents, "hid-events"},
             {ExecVia::pidEvents, "pid-events"},
             {ExecVia::systemShortcut, "system-shortcut"},
             {ExecVia::axRead, "ax-read"},
             {ExecVia::axConfirm, "ax-confirm"},
             {ExecVia::axInsert, "ax-insert"},
             {ExecVia::axValue, "ax-value"},
             {ExecVia::axFocus, "ax-focus"},
             {ExecVia::axPress, "ax-press"},
             {ExecVia::workspaceOpen, "workspace-open"},
             {ExecVia::workspaceActivate, "workspace-activate"},
             {ExecVia::workspaceQuit, "workspace-quit"},
             {ExecVia::alreadyClosed, "already-closed"}}};
}

[[nodiscard]] constexpr std::string_view rawValue(ExecVia via) {
    return codec::toString(via);
}

}  // namespace taluvar
