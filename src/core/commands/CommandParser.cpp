#include "core/commands/CommandParser.h"

#include <charconv>
#include <cmath>

#include <unicode/uchar.h>

#include "core/text/TextScan.h"
#include "core/text/Unicode.h"

namespace taluvar::CommandParser {

namespace {

std::string decimal(int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

bool isAsciiLetterOrUnderscore(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

size_t verbWordLength(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && isAsciiLetterOrUnderscore(s[n])) ++n;
    return n;
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isListMarkerChar(char32_t c) {
    return c == '-' || c == '*' || c == 0x2022 || c == '>';
}

size_t skipPatternSpaces(std::string_view s, size_t pos) {
    while (pos < s.size()) {
        size_t after = pos;
        if (!text::isPatternSpace(text::next(s, after))) break;
        pos = after;
    }
    return pos;
}

// Length of the leading list marker: "- ", "* ", "• ", "> ", "1. ", "2) " or a run of backticks.
size_t listMarkerLength(std::string_view s) {
    if (s.empty()) return 0;
    size_t pos = 0;
    char32_t first = text::next(s, pos);
    if (isListMarkerChar(first)) {
        while (pos < s.size()) {
            size_t after = pos;
            if (!isListMarkerChar(text::next(s, after))) break;
            pos = after;
        }
        return skipPatternSpaces(s, pos);
    }
    if (text::isDecimalDigit(first)) {
        while (pos < s.size()) {
            size_t after = pos;
            if (!text::isDecimalDigit(text::next(s, after))) break;
            pos = after;
        }
        if (pos >= s.size() || (s[pos] != '.' && s[pos] != ')')) return 0;
        size_t spaces = skipPatternSpaces(s, pos + 1);
        return spaces > pos + 1 ? spaces : 0;
    }
    if (first == '`') {
        while (pos < s.size() && s[pos] == '`') ++pos;
        return pos;
    }
    return 0;
}

bool containsLineTerminator(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size())
        if (text::isLineTerminator(text::next(s, pos))) return true;
    return false;
}

// Whether the rest matches \s*;?$, where $ also matches before one final line terminator.
bool isCallSuffix(std::string_view rest) {
    size_t pos = skipPatternSpaces(rest, 0);
    if (pos < rest.size() && rest[pos] == ';') ++pos;
    if (pos == rest.size()) return true;
    std::string_view tail = rest.substr(pos);
    if (tail == "\r\n") return true;
    size_t after = 0;
    return text::isLineTerminator(text::next(tail, after)) && after == tail.size();
}

// "click(412, 300);" becomes "click 412, 300".
std::optional<std::string> unwrapCall(std::string_view s) {
    size_t verbEnd = verbWordLength(s);
    if (verbEnd == 0 || verbEnd >= s.size() || s[verbEnd] != '(') return std::nullopt;
    size_t close = s.rfind(')');
    if (close == std::string_view::npos || close <= verbEnd) return std::nullopt;
    std::string_view inner = s.substr(verbEnd + 1, close - verbEnd - 1);
    if (containsLineTerminator(inner) || !isCallSuffix(s.substr(close + 1))) return std::nullopt;
    std::string out(s.substr(0, verbEnd));
    out += ' ';
    out += inner;
    return out;
}

void straightenQuotes(std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) == 0xE2 && i + 2 < s.size() &&
            static_cast<unsigned char>(s[i + 1]) == 0x80) {
            auto third = static_cast<unsigned char>(s[i + 2]);
            if (third >= 0x9C && third <= 0x9E) {
                out += '"';
                i += 2;
                continue;
            }
            if (third == 0x98 || third == 0x99) {
                out += '\'';
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    s = std::move(out);
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// At least two characters, the first a quote and the last the same quote.
bool isQuoted(std::string_view s) {
    return s.size() >= 2 && isQuote(s.front()) && s.back() == s.front() &&
           text::firstGraphemeLength(s) == 1 && text::lastGraphemeStart(s) == s.size() - 1;
}

std::vector<std::string> splitParts(std::string_view args) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : args) {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

bool looksLikeNumber(std::string_view part) {
    size_t pos = 0;
    if (part.starts_with('-')) pos = 1;
    if (pos >= part.size()) return false;
    return text::isDecimalDigit(text::next(part, pos));
}

bool isAsciiDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A decimal integer with an optional sign that fits in 64 bits.
std::optional<int64_t> parseInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (!isAsciiDigits(s)) return std::nullopt;
    // Parse the magnitude as unsigned so that the most negative value fits.
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if (negative) {
        if (magnitude > uint64_t{1} << 63) return std::nullopt;
        return magnitude == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    }
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

double roundHalfToEven(double v) {
    double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2 * std::round(v / 2);
    return r;
}

std::string pointMessage(int64_t x, int64_t y) {
    return "point " + decimal(x) + "," + decimal(y) + " outside screenshot";
}

struct Screen {
    std::optional<int64_t> width;
    std::optional<int64_t> height;

    [[nodiscard]] bool inside(int64_t x, int64_t y) const {
        if (width && height) return x >= 0 && x < *width && y >= 0 && y < *height;
        return x >= 0 && y >= 0;
    }
};

using Outcome = std::optional<ParsedLine::Result>;

ParsedLine::Result reject(std::string message) {
    return ParsedLine::Rejected{std::move(message)};
}

bool startsWithCapital(std::string_view word) {
    return !word.empty() && word[0] >= 'A' && word[0] <= 'Z';
}

// Every character before the first ':' is a letter, a numeral, '+', '-' or '.'.
bool hasSchemeShape(std::string_view prefix) {
    bool shaped = true;
    unicode::forEachGrapheme(prefix, [&](std::string_view cluster, size_t) {
        size_t pos = 0;
        char32_t c = text::next(cluster, pos);
        bool ok =
            c == '+' || c == '-' || c == '.' || text::isNumeral(c) || u_isalpha(static_cast<UChar32>(c));
        if (!ok) shaped = false;
        return ok;
    });
    return shaped;
}

Outcome parseTextVerb(const std::string& verb, std::string_view verbWord, std::string_view args) {
    if (!isQuoted(args) && startsWithCapital(verbWord)) return std::nullopt;
    if (args.starts_with(':')) args = text::trimSpaces(args.substr(1));
    std::string value = unquote(args);
    if (verb == "type") {
        if (value.empty()) return reject("type needs text");
        if (static_cast<int64_t>(unicode::graphemeCount(value)) > maxTypeChars)
            return reject("type text longer than " + decimal(maxTypeChars) + " chars");
        return Command(Command::Type{std::move(value)});
    }
    if (verb == "say") return Command(Command::Say{std::move(value)});
    if (verb == "done") return Command(Command::Done{std::move(value)});
    if (verb == "note") return Command(Command::Note{std::move(value)});
    std::string target(text::trimSpacesAndLines(value));
    if (verb == "open") {
        if (target.empty() || unicode::graphemeCount(target) > 300)
            return reject("open needs an app name or https URL");
        size_t colon = target.find(':');
        if (colon != std::string::npos) {
            std::string_view scheme = std::string_view(target).substr(0, colon);
            if (hasSchemeShape(scheme)) {
                std::string lowered = text::lower(scheme);
                if (lowered != "http" && lowered != "https")
                    return reject("open only allows app names or http/https URLs");
            }
        }
        return Command(Command::Open{std::move(target)});
    }
    if (target.empty() || unicode::graphemeCount(target) > 200) return reject("quit needs an app name");
    return Command(Command::Quit{std::move(target)});
}

Outcome parseTask(std::string_view args) {
    size_t start = args.find_first_not_of(' ');
    std::string_view rest = start == std::string_view::npos ? std::string_view() : args.substr(start);
    std::string_view sub = rest;
    size_t space = rest.find(' ');
    if (space != std::string_view::npos) {
        sub = rest.substr(0, space);
        rest = rest.substr(space + 1);
    } else {
        rest = std::string_view();
    }
    std::string command = text::lower(sub);
    if (command == "add") {
        std::string value = unquote(rest);
        if (value.empty()) return reject("task add needs text");
        return Command(Command::TaskAdd{std::move(value)});
    }
    if (command == "activate" || command == "done") {
        std::string_view id = text::trimSpaces(rest);
        while (id.starts_with('"')) id.remove_prefix(1);
        while (id.ends_with('"')) id.remove_suffix(1);
        auto value = parseInteger(id);
        if (!value || *value < 0) return reject("task " + command + " needs a numeric ID");
        if (command == "activate") return Command(Command::TaskActivate{*value});
        return Command(Command::TaskDone{*value});
    }
    return reject("task needs add|activate|done");
}

Outcome parseHoldRelease(const std::string& verb, const std::vector<std::string>& parts) {
    if (parts.empty()) return reject(verb + " needs KEY");
    std::string first = text::lower(parts[0]);
    if (first == "mouse") {
        if (verb == "release") return Command(Command::ReleaseMouse{});
        std::string name = parts.size() > 1 ? text::lower(parts[1]) : "left";
        auto button = mouseButton(name);
        if (!button) return reject("unknown mouse button '" + parts[1] + "'");
        return Command(Command::HoldMouse{*button});
    }
    if (verb == "release" && first == "all") return Command(Command::Release{"all"});
    auto key = Keys::normalize(parts[0]);
    if (!key) return reject("unknown key '" + parts[0] + "'");
    if (verb == "hold") return Command(Command::Hold{std::move(*key)});
    return Command(Command::Release{std::move(*key)});
}

Outcome parseClick(std::string_view verbWordLower, int64_t x, int64_t y,
                   const std::vector<std::string>& parts) {
    MouseButton button = verbWordLower == "rightclick" || verbWordLower == "right_click" ? MouseButton::right
                                                                                         : MouseButton::left;
    int64_t count = 1;
    for (size_t i = 2; i < parts.size(); ++i) {
        std::string option = text::lower(parts[i]);
        if (auto b = mouseButton(option)) {
            button = *b;
            continue;
        }
        if (option.size() > 1 && option[0] == 'x') {
            if (auto n = parseInteger(std::string_view(option).substr(1));
                n && isAsciiDigits(std::string_view(option).substr(1))) {
                count = *n;
                continue;
            }
        }
        return reject("unknown click option '" + parts[i] + "'");
    }
    if (count < 1 || count > 3) return reject("click count must be 1-3");
    return Command(Command::Click{x, y, button, count});
}

Outcome parseArgumentVerb(const std::string& verb, std::string_view verbWordLower, std::string_view args,
                          const Screen& screen) {
    if (verb == "task") return parseTask(args);
    std::vector<std::string> parts = splitParts(args);
    if (verb == "move" || verb == "double" || verb == "click") {
        auto n = nums(parts, 2);
        if (!n) {
            if (parts.empty() || !looksLikeNumber(parts[0])) return std::nullopt;
            return reject(verb + " needs X Y");
        }
        int64_t x = (*n)[0], y = (*n)[1];
        if (!screen.inside(x, y)) return reject(pointMessage(x, y));
        if (verb == "move") return Command(Command::Move{x, y});
        if (verb == "double") return Command(Command::Double{x, y});
        return parseClick(verbWordLower, x, y, parts);
    }
    if (verb == "drag") {
        auto n = nums(parts, 4);
        if (!n) return reject("drag needs X1 Y1 X2 Y2");
        const auto& v = *n;
        if (!screen.inside(v[0], v[1]) || !screen.inside(v[2], v[3]))
            return reject("drag point outside screenshot");
        return Command(Command::Drag{v[0], v[1], v[2], v[3]});
    }
    if (verb == "scroll") {
        auto n = nums(parts, 4);
        if (!n) return reject("scroll needs X Y DX DY");
        const auto& v = *n;
        if (!screen.inside(v[0], v[1])) return reject("scroll point outside screenshot");
        return Command(Command::Scroll{v[0], v[1], v[2], v[3]});
    }
    if (verb == "inspect") {
        auto n = nums(parts, 4);
        if (!n) return reject("inspect needs X Y W H");
        const auto& v = *n;
        if (v[2] < 1 || v[3] < 1) return reject("inspect needs positive W H");
        return Command(Command::Inspect{v[0], v[1], v[2], v[3]});
    }
    if (verb == "press") {
        if (parts.empty()) return reject("press needs KEY[+KEY]");
        std::string combo;
        if (args.find('+') != std::string_view::npos) {
            for (char c : args)
                if (c != ' ') combo += c;
        } else {
            combo = parts[0];
        }
        auto keys = Keys::parseCombo(combo);
        if (!keys) return reject("unknown key in '" + std::string(args) + "'");
        return Command(Command::Press{std::move(*keys)});
    }
    if (verb == "hold" || verb == "release") return parseHoldRelease(verb, parts);
    // wait
    auto n = nums(parts, 1);
    if (!n) return reject("wait needs MS");
    int64_t ms = (*n)[0];
    if (ms < 0 || ms > maxWaitMs) return reject("wait must be 0-" + decimal(maxWaitMs) + " ms");
    return Command(Command::Wait{ms});
}

}  // namespace

const Keys::NameSet& verbs() {
    static const Keys::NameSet set{"move",  "click", "double",  "drag", "scroll",  "type",
                                   "press", "hold",  "release", "wait", "inspect", "say",
                                   "done",  "task",  "note",    "open", "quit"};
    return set;
}

const Keys::NameSet& stringVerbs() {
    static const Keys::NameSet set{"type", "say", "done", "note", "open", "quit"};
    return set;
}

const Keys::AliasTable& verbAliases() {
    static const Keys::AliasTable table{
        {"doubleclick", "double"}, {"double_click", "double"}, {"dblclick", "double"},
        {"rightclick", "click"},   {"right_click", "click"},   {"mouse_move", "move"},
        {"hover", "move"},         {"key", "press"},           {"hotkey", "press"},
        {"keypress", "press"},     {"sleep", "wait"},          {"finish", "done"},
        {"write", "type"},         {"launch", "open"},         {"closeapp", "quit"},
    };
    return table;
}

std::string clean(std::string_view line) {
    std::string s = unicode::sanitizeUtf8(line);
    straightenQuotes(s);
    std::string_view view = text::trimSpaces(s);
    view.remove_prefix(listMarkerLength(view));
    while (view.ends_with('`')) view.remove_suffix(1);
    view = text::trimSpaces(view);
    if (auto call = unwrapCall(view)) return std::move(*call);
    return std::string(view);
}

std::string unquote(std::string_view s) {
    std::string_view t = text::trimSpaces(s);
    if (!isQuoted(t)) return std::string(t);
    std::string_view inner = t.substr(1, t.size() - 2);
    if (inner.find('\\') == std::string_view::npos) return std::string(inner);
    std::string out;
    out.reserve(inner.size());
    bool escaping = false;
    unicode::forEachGrapheme(inner, [&](std::string_view c, size_t) {
        if (escaping) {
            escaping = false;
            if (c == "n") {
                out += '\n';
            } else if (c == "t") {
                out += '\t';
            } else if (c == "\"" || c == "'" || c == "\\") {
                out += c;
            } else {
                out += '\\';
                out += c;
            }
        } else if (c == "\\") {
            escaping = true;
        } else {
            out += c;
        }
        return true;
    });
    if (escaping) out += '\\';
    return out;
}

std::optional<std::vector<int64_t>> nums(const std::vector<std::string>& parts, size_t n) {
    if (parts.size() < n) return std::nullopt;
    std::vector<int64_t> values;
    values.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        std::string_view p = parts[i];
        // Only ASCII digits convert; other scripts' digits fail the conversion.
        std::string_view body = p.starts_with('-') ? p.substr(1) : p;
        size_t dot = body.find('.');
        std::string_view whole = body.substr(0, dot);
        if (!isAsciiDigits(whole)) return std::nullopt;
        if (dot != std::string_view::npos && !isAsciiDigits(body.substr(dot + 1))) return std::nullopt;
        double value = 0;
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
        if (ec != std::errc() || end != p.data() + p.size()) return std::nullopt;
        if (!(value >= -2147483648.0 && value <= 2147483647.0)) return std::nullopt;
        values.push_back(static_cast<int64_t>(roundHalfToEven(value)));
    }
    return values;
}

std::optional<ParsedLine> parse(std::string_view line, std::optional<int64_t> width,
                                std::optional<int64_t> height, int64_t index) {
    std::string raw = clean(line);
    if (raw.empty() || raw.starts_with('#') || raw.starts_with("//")) return std::nullopt;
    size_t verbEnd = verbWordLength(raw);
    if (verbEnd == 0) return std::nullopt;
    std::string_view verbWord = std::string_view(raw).substr(0, verbEnd);
    if (verbEnd < raw.size()) {
        size_t pos = verbEnd;
        if (text::isNumeral(text::next(raw, pos))) return std::nullopt;
    }
    std::string verbLower = asciiLower(verbWord);
    std::string verb = verbLower;
    if (auto alias = verbAliases().find(verbLower); alias != verbAliases().end()) verb = alias->second;
    if (!verbs().contains(verb)) return std::nullopt;
    std::string_view args = text::trimSpaces(std::string_view(raw).substr(verbEnd));
    Outcome outcome = stringVerbs().contains(verb)
                          ? parseTextVerb(verb, verbWord, args)
                          : parseArgumentVerb(verb, verbLower, args, Screen{width, height});
    if (!outcome) return std::nullopt;
    return ParsedLine{std::move(raw), index, std::move(*outcome)};
}

}  // namespace taluvar::CommandParser
