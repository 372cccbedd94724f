#pragma once

#include <optional>
#include <string>

namespace taluvar {

// Why the capturer could not start: one of its own errors (code 1 to 3), or a
// platform failure passed on as it came (no code). The kind is for the owner
// to act on; the message is for the log.
struct CaptureError {
    enum class Kind {
        failed,  // anything but a refusal
        denied,  // this program may not read the screen
    };
    std::optional<int> code;
    std::string message;
    Kind kind = Kind::failed;
    friend bool operator==(const CaptureError&, const CaptureError&) = default;
};

}  // namespace taluvar
