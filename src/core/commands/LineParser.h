#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/ParsedLine.h"

namespace taluvar {

// Cuts streamed model output into lines and parses each complete one. Lines
// that are not commands are kept as prose; Markdown fence lines are skipped
// unless they carry a command themselves.
class LineParser {
  public:
    LineParser(std::optional<int64_t> width, std::optional<int64_t> height) : width(width), height(height) {}

    // Screenshot size passed to the parser; may change between calls.
    std::optional<int64_t> width;
    std::optional<int64_t> height;

    // Appends the text and returns the lines it completed. Only a line feed of
    // its own ends a line: CR LF is one character and does not.
    [[nodiscard]] std::vector<ParsedLine> feed(std::string_view text);
    // Handles what is left as the last line.
    [[nodiscard]] std::vector<ParsedLine> flush();

    [[nodiscard]] const std::string& buffer() const { return m_buffer; }
    [[nodiscard]] int64_t count() const { return m_count; }
    [[nodiscard]] const std::vector<std::string>& prose() const { return m_prose; }

  private:
    void handle(std::string_view line, std::vector<ParsedLine>& out);

    std::string m_buffer;
    int64_t m_count = 0;
    std::vector<std::string> m_prose;
};

}  // namespace taluvar
