#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/system/LogCategory.h"
#include "core/system/LogLevel.h"

namespace taluvar {

// Which lines of which category are written: each category shows its
// threshold level and above, or nothing when it is off. Without a rule every
// category shows info and above.
//
// The written form (NORAVEL_LOG) is a comma-separated list of items
// CATEGORY.LEVEL or CATEGORY=LEVEL, where CATEGORY is a category's name or *
// for all of them and LEVEL is debug, info, warning or off; later items win
// over earlier ones, and blanks around an item do not count. An item that is
// not of this form is ignored.
class LogRule {
  public:
    LogRule();

    struct Parsed;
    [[nodiscard]] static Parsed parse(std::string_view text);

    [[nodiscard]] bool shows(LogCategory category, LogLevel level) const;
    // The least level shown, or nullopt when the category is off.
    [[nodiscard]] std::optional<LogLevel> threshold(LogCategory category) const;
    void setThreshold(LogCategory category, std::optional<LogLevel> level);

    friend bool operator==(const LogRule&, const LogRule&) = default;

  private:
    // A level's number, or offCode.
    static constexpr uint8_t offCode = 0xFF;
    std::array<uint8_t, logCategoryCount> m_thresholds{};
};

struct LogRule::Parsed {
    LogRule rule;
    std::vector<std::string> ignored;  // the items that were not understood, as written

    // The one line that names the ignored items, or nullopt when none was.
    [[nodiscard]] std::optional<std::string> warning() const;
};

}  // namespace taluvar
