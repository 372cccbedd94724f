#include "core/commands/Keys.h"

#include "core/text/TextScan.h"

namespace taluvar::Keys {

const CodeTable& codes() {
    static const CodeTable table{
        // letters
        {"a", 0},
        {"s", 1},
        {"d", 2},
        {"f", 3},
        {"h", 4},
        {"g", 5},
        {"z", 6},
        {"x", 7},
        {"c", 8},
        {"v", 9},
        {"b", 11},
        {"q", 12},
        {"w", 13},
        {"e", 14},
        {"r", 15},
        {"y", 16},
        {"t", 17},
        {"o", 31},
        {"u", 32},
        {"i", 34},
        {"p", 35},
        {"l", 37},
        {"j", 38},
        {"k", 40},
        {"n", 45},
        {"m", 46},
        // digits
        {"1", 18},
        {"2", 19},
        {"3", 20},
        {"4", 21},
        {"6", 22},
        {"5", 23},
        {"9", 25},
        {"7", 26},
        {"8", 28},
        {"0", 29},
        // punctuation
        {"=", 24},
        {"-", 27},
        {"]", 30},
        {"[", 33},
        {";", 41},
        {",", 43},
        {"/", 44},
        {".", 47},
        {"'", 39},
        {"\\", 42},
        {"`", 50},
        // named keys
        {"return", 36},
        {"tab", 48},
        {"space", 49},
        {"delete", 51},
        {"escape", 53},
        {"forwarddelete", 117},
        {"home", 115},
        {"end", 119},
        {"pageup", 116},
        {"pagedown", 121},
        {"left", 123},
        {"right", 124},
        {"down", 125},
        {"up", 126},
        {"help", 114},
        {"capslock", 57},
        // function keys
        {"f1", 122},
        {"f2", 120},
        {"f3", 99},
        {"f4", 118},
        {"f5", 96},
        {"f6", 97},
        {"f7", 98},
        {"f8", 100},
        {"f9", 101},
        {"f10", 109},
        {"f11", 103},
        {"f12", 111},
        // media keys
        {"volumeup", 72},
        {"volumedown", 73},
        {"mute", 74},
        // modifiers
        {"cmd", 55},
        {"shift", 56},
        {"option", 58},
        {"control", 59},
        {"fn", 63},
        {"rightcmd", 54},
        {"rightshift", 60},
        {"rightoption", 61},
        {"rightcontrol", 62},
    };
    return table;
}

const AliasTable& aliases() {
    static const AliasTable table{
        {"command", "cmd"},
        {"meta", "cmd"},
        {"super", "cmd"},
        {"win", "cmd"},
        {"\u2318", "cmd"},
        {"alt", "option"},
        {"opt", "option"},
        {"\u2325", "option"},
        {"ctrl", "control"},
        {"ctl", "control"},
        {"\u2303", "control"},
        {"\u21E7", "shift"},
        {"enter", "return"},
        {"ret", "return"},
        {"\u21A9", "return"},
        {"esc", "escape"},
        {"backspace", "delete"},
        {"bksp", "delete"},
        {"del", "forwarddelete"},
        {"pgup", "pageup"},
        {"page_up", "pageup"},
        {"pgdn", "pagedown"},
        {"page_down", "pagedown"},
        {"arrowleft", "left"},
        {"arrowright", "right"},
        {"arrowup", "up"},
        {"arrowdown", "down"},
        {"spacebar", "space"},
        {"minus", "-"},
        {"equal", "="},
        {"equals", "="},
        {"plus", "="},
        {"comma", ","},
        {"period", "."},
        {"slash", "/"},
        {"semicolon", ";"},
        {"backslash", "\\"},
        {"quote", "'"},
        {"backtick", "`"},
        {"grave", "`"},
    };
    return table;
}

const FlagTable& modifierFlags() {
    static const FlagTable table{
        {"shift", shiftMask},          {"rightshift", shiftMask}, {"control", controlMask},
        {"rightcontrol", controlMask}, {"option", optionMask},    {"rightoption", optionMask},
        {"cmd", commandMask},          {"rightcmd", commandMask}, {"fn", functionMask},
    };
    return table;
}

const NameSet& modifiers() {
    static const NameSet set = [] {
        NameSet names;
        for (const auto& [name, mask] : modifierFlags()) names.insert(name);
        return names;
    }();
    return set;
}

std::optional<std::string> normalize(std::string_view name) {
    std::string key = text::lower(text::trimSpaces(name));
    if (key.empty()) return std::nullopt;
    // No alias is also a canonical name, so a canonical name (one character or
    // a word) is found directly and everything else goes through the aliases.
    if (codes().contains(key)) return key;
    auto alias = aliases().find(key);
    if (alias == aliases().end()) return std::nullopt;
    return alias->second;
}

std::optional<std::vector<std::string>> parseCombo(std::string_view combo) {
    std::string_view trimmed = text::trimSpaces(combo);
    if (trimmed == "+") return std::nullopt;
    std::vector<std::string> parts(1);
    for (char c : trimmed) {
        if (c == ' ') continue;
        if (c == '+') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    // "cmd++" names the plus key, which is the "=" key.
    if (parts.size() >= 2 && parts.back().empty() && trimmed.ends_with("++")) {
        parts.resize(parts.size() - 2);
        parts.emplace_back("=");
    }
    std::vector<std::string> keys;
    keys.reserve(parts.size());
    for (const std::string& part : parts) {
        if (part.empty()) return std::nullopt;
        auto key = normalize(part);
        if (!key) return std::nullopt;
        keys.push_back(std::move(*key));
    }
    return keys;
}

bool isModifier(std::string_view name) {
    return modifierFlags().contains(name);
}

uint64_t flags(std::span<const std::string> names) {
    uint64_t result = 0;
    for (const std::string& name : names) {
        auto it = modifierFlags().find(name);
        if (it != modifierFlags().end()) result |= it->second;
    }
    return result;
}

std::optional<uint16_t> code(std::string_view name) {
    auto it = codes().find(name);
    if (it == codes().end()) return std::nullopt;
    return it->second;
}

}  // namespace taluvar::Keys
