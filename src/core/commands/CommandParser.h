#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/commands/Keys.h"
#include "core/commands/ParsedLine.h"

namespace taluvar {

// The brain's command language: one command per line, a verb and its arguments.
namespace CommandParser {

inline constexpr int64_t maxWaitMs = 10000;
inline constexpr int64_t maxTypeChars = 2000;

[[nodiscard]] const Keys::NameSet& verbs();
[[nodiscard]] const Keys::NameSet& stringVerbs();
[[nodiscard]] const Keys::AliasTable& verbAliases();

// Nothing when the line is prose; otherwise the command or the reason it was
// refused. width and height are the screenshot size for the point checks.
[[nodiscard]] std::optional<ParsedLine> parse(std::string_view line, std::optional<int64_t> width,
                                              std::optional<int64_t> height, int64_t index);

// Straightens quotes, drops a list marker and trailing backticks, unwraps a call form.
[[nodiscard]] std::string clean(std::string_view line);
// The text between matching quotes with its escapes read, or the trimmed text as it is.
[[nodiscard]] std::string unquote(std::string_view s);
// The first n parts as integers (halves rounded to even), or nothing.
[[nodiscard]] std::optional<std::vector<int64_t>> nums(const std::vector<std::string>& parts, size_t n);

}  // namespace CommandParser

}  // namespace taluvar
