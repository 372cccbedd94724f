#include "core/system/LogRule.h"

namespace taluvar {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::warning:
            return "warning";
    }
    return "unknown";
}

std::optional<LogLevel> logLevelNamed(std::string_view name) {
    for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning})
        if (logLevelName(level) == name) return level;
    return std::nullopt;
}

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

LogRule::LogRule() {
    m_thresholds.fill(static_cast<uint8_t>(LogLevel::info));
}

LogRule::Parsed LogRule::parse(std::string_view text) {
    Parsed parsed;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = trimmed(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) continue;

        const size_t split = item.find_first_of(".=");
        std::optional<std::optional<LogLevel>> level;
        std::optional<LogCategory> category;
        bool all = false;
        if (split != std::string_view::npos) {
            const std::string_view name = item.substr(0, split);
            const std::string_view levelName = item.substr(split + 1);
            all = name == "*";
            if (!all) category = logCategoryNamed(name);
            if (levelName == "off") {
                level.emplace(std::nullopt);
            } else if (auto named = logLevelNamed(levelName)) {
                level.emplace(*named);
            }
        }
        if (!level || (!all && !category)) {
            parsed.ignored.emplace_back(item);
            continue;
        }
        for (size_t i = 0; i < logCategoryCount; ++i) {
            const auto each = static_cast<LogCategory>(i);
            if (all || each == *category) parsed.rule.setThreshold(each, *level);
        }
    }
    return parsed;
}

bool LogRule::shows(LogCategory category, LogLevel level) const {
    const std::optional<LogLevel> from = threshold(category);
    return from && level >= *from;
}

std::optional<LogLevel> LogRule::threshold(LogCategory category) const {
    const auto index = static_cast<size_t>(category);
    if (index >= logCategoryCount || m_thresholds[index] == offCode) return std::nullopt;
    return static_cast<LogLevel>(m_thresholds[index]);
}

void LogRule::setThreshold(LogCategory category, std::optional<LogLevel> level) {
    const auto index = static_cast<size_t>(category);
    if (index >= logCategoryCount) return;
    m_thresholds[index] = level ? static_cast<uint8_t>(*level) : offCode;
}

std::optional<std::string> LogRule::Parsed::warning() const {
    if (ignored.empty()) return std::nullopt;
    std::string line = "NORAVEL_LOG: ignored";
    for (size_t i = 0; i < ignored.size(); ++i) line += (i == 0 ? " \"" : ", \"") + ignored[i] + "\"";
    line += " (items are CATEGORY.LEVEL; LEVEL is debug, info, warning or off)";
    return line;
}

}  // namespace taluvar
