#pragma once

#include <optional>
#include <string_view>

#include "client/platform/ProcessTable.h"

namespace taluvar::linux_backend {

// The kernel's process table as /proc shows it.
class ProcProcessTable final : public ProcessTable {
  public:
    [[nodiscard]] int32_t currentPid() const override;
    // Exited processes, zombies included, have no start time.
    std::optional<ProcessStartTime> startTime(int32_t pid) override;
    [[nodiscard]] bool isRunning(int32_t pid) override;

    struct StatFields {
        int32_t pid = 0;
        char state = '?';
        uint64_t startTicks = 0;  // clock ticks after boot
    };
    // Reads the fields of one /proc/PID/stat line; the command name may hold
    // spaces and parentheses.
    [[nodiscard]] static std::optional<StatFields> parseStat(std::string_view line);
    [[nodiscard]] static ProcessStartTime startFromTicks(int64_t bootSeconds, uint64_t ticks,
                                                         int64_t ticksPerSecond);
};

}  // namespace taluvar::linux_backend
