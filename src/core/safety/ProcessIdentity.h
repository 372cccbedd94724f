#pragma once

#include <cstdint>
#include <optional>

namespace taluvar {

// A process told apart from a later one that reuses its id, by its start time.
struct ProcessIdentity {
    int32_t pid = 0;
    int64_t startSec = 0;
    int64_t startUsec = 0;

    // Reads the start time from a process table: anything whose startTime(pid)
    // gives an optional record of seconds and microseconds. Absent when the
    // process does not exist or cannot be read; ids below 1 name no process.
    template <class Table>
    [[nodiscard]] static std::optional<ProcessIdentity> of(int32_t pid, Table& table) {
        if (pid < 1) return std::nullopt;
        auto start = table.startTime(pid);
        if (!start) return std::nullopt;
        return ProcessIdentity{pid, static_cast<int64_t>(start->seconds),
                               static_cast<int64_t>(start->microseconds)};
    }

    [[nodiscard]] static bool stillBound(const ProcessIdentity& bound,
                                         const std::optional<ProcessIdentity>& current) {
        return current && *current == bound;
    }

    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

}  // namespace taluvar
