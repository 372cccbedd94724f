#include "core/commands/LineParser.h"

#include "core/commands/CommandParser.h"
#include "core/text/TextScan.h"

namespace taluvar {

namespace {

// The first line feed that is not the second half of CR LF.
size_t lineEnd(std::string_view buffer, size_t from) {
    for (size_t i = buffer.find('\n', from); i != std::string_view::npos; i = buffer.find('\n', i + 1))
        if (i == 0 || buffer[i - 1] != '\r') return i;
    return std::string_view::npos;
}

bool isTagChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// One word of letters, digits, "_" or "-" (a final line break aside, as the pattern's "$" allows).
bool isTagWord(std::string_view s) {
    if (s.ends_with("\r\n")) {
        s.remove_suffix(2);
    } else if (!s.empty()) {
        size_t pos = s.size();
        if (text::isLineTerminator(text::previous(s, pos))) s.remove_suffix(s.size() - pos);
    }
    if (s.empty()) return false;
    for (char c : s)
        if (!isTagChar(c)) return false;
    return true;
}

}  // namespace

std::vector<ParsedLine> LineParser::feed(std::string_view text) {
    // Resume the search one byte back, in case the piece began with the LF of a CR LF.
    size_t from = m_buffer.empty() ? 0 : m_buffer.size() - 1;
    m_buffer += text;
    std::vector<ParsedLine> out;
    size_t start = 0;
    for (size_t end = lineEnd(m_buffer, from); end != std::string::npos; end = lineEnd(m_buffer, start)) {
        handle(std::string_view(m_buffer).substr(start, end - start), out);
        start = end + 1;
    }
    m_buffer.erase(0, start);
    return out;
}

std::vector<ParsedLine> LineParser::flush() {
    std::string line = std::move(m_buffer);
    m_buffer.clear();
    std::vector<ParsedLine> out;
    if (!text::trimSpaces(line).empty()) handle(line, out);
    return out;
}

void LineParser::handle(std::string_view line, std::vector<ParsedLine>& out) {
    std::string_view trimmed = text::trimSpaces(line);
    std::string_view toParse = line;
    if (trimmed.starts_with("```")) {
        size_t ticks = trimmed.find_first_not_of('`');
        std::string_view inner =
            text::trimSpaces(ticks == std::string_view::npos ? "" : trimmed.substr(ticks));
        if (inner.empty()) return;
        // A language tag such as "bash" opens a block; a verb alone is still parsed.
        if (isTagWord(inner) && !CommandParser::verbs().contains(text::lower(inner))) return;
        toParse = inner;
    }
    if (auto parsed = CommandParser::parse(toParse, width, height, m_count)) {
        ++m_count;
        out.push_back(std::move(*parsed));
        return;
    }
    if (!trimmed.empty()) m_prose.emplace_back(trimmed);
}

}  // namespace taluvar
