#pragma once

#include <string>

namespace taluvar {

// Why a session ended or never connected, for the owner to act on; the text
// is for the log and the status line.
struct DisconnectReason {
    enum class Kind {
        closed,                  // the connection to the brain closed or failed
        inputMonitoringMissing,  // drive mode cannot watch the user's input
    };
    Kind kind = Kind::closed;
    std::string text;
};

}  // namespace taluvar
