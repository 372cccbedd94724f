#pragma once

#include <cstdint>
#include <optional>

namespace taluvar {

// A process told apart from a later one that reuses its id, by its start time.
struct ProcessIdentity {
    int32_t pid = 0;
    int64_t startSec = 0;
    int64_t startUsec = 0;

    [[nodiscard]] static bool stillBound(const ProcessIdentity& bound,
                                         const std::optional<ProcessIdentity>& current) {
        return current && *current == bound;
    }

    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

}  // namespace taluvar
