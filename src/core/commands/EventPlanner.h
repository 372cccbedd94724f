#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/commands/Command.h"
#include "core/commands/HeldState.h"
#include "core/commands/OSEvent.h"
#include "core/wire/Mapping.h"

namespace taluvar {

// Turns a command into the exact ordered input events that carry it out,
// tracking what stays held between commands. Reads no clock and posts nothing.
namespace EventPlanner {

inline constexpr int64_t scrollPxPerLine = 40;
inline constexpr int64_t typeChunk = 20;  // UTF-16 units per unicode event

class PlanError : public std::runtime_error {
  public:
    enum class Code { noMapping };
    explicit PlanError(Code code) : std::runtime_error("no_frame_mapping"), m_code(code) {}
    [[nodiscard]] Code code() const { return m_code; }

  private:
    Code m_code;
};

// Throws PlanError::noMapping for pointer commands without a mapping, leaving `held` untouched.
[[nodiscard]] std::vector<OSEvent> plan(const Command& command, const std::optional<Mapping>& mapping,
                                        HeldState& held);
// Lets go of the held button, then the keys in reverse press order; `held` ends empty.
[[nodiscard]] std::vector<OSEvent> releaseAll(HeldState& held);

}  // namespace EventPlanner

}  // namespace taluvar
