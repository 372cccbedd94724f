#pragma once

#include <string>

namespace taluvar {

// What went wrong with a capture that was running. The kind is for the owner
// to act on; the message is for the log.
struct CaptureTrouble {
    enum class Kind {
        streamFailed,  // the display's stream reported a failure
        targetExited,  // the app it followed is gone: capture has stopped
    };
    Kind kind = Kind::streamFailed;
    std::string message;
    friend bool operator==(const CaptureTrouble&, const CaptureTrouble&) = default;
};

}  // namespace taluvar
