#pragma once

#include <cstdint>
#include <optional>

#include "client/platform/PlatformResult.h"

namespace taluvar {

// When a process started, to the microsecond, as the kernel records it.
struct ProcessStartTime {
    int64_t seconds = 0;
    int64_t microseconds = 0;
    friend bool operator==(const ProcessStartTime&, const ProcessStartTime&) = default;
};

class ProcessTable {
  public:
    virtual ~ProcessTable() = default;
    [[nodiscard]] virtual int32_t currentPid() const = 0;
    // Absent when there is no such process or its record cannot be read.
    virtual std::optional<ProcessStartTime> startTime(int32_t pid) = 0;
    [[nodiscard]] virtual bool isRunning(int32_t pid) = 0;
};

}  // namespace taluvar
