#include "core/system/Log.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <optional>

#include "core/text/Unicode.h"

namespace taluvar {

std::string_view logCategoryName(LogCategory category) {
    switch (category) {
        case LogCategory::session:
            return "session";
        case LogCategory::runtime:
            return "runtime";
        case LogCategory::platform:
            return "platform";
        case LogCategory::brain:
            return "brain";
        case LogCategory::app:
            return "app";
        case LogCategory::audio:
            return "audio";
        case LogCategory::keychain:
            return "keychain";
    }
    return "unknown";
}

static_assert(static_cast<size_t>(LogCategory::keychain) + 1 == logCategoryCount,
              "logCategoryCount counts every category");

std::optional<LogCategory> logCategoryNamed(std::string_view name) {
    for (size_t i = 0; i < logCategoryCount; ++i) {
        const auto category = static_cast<LogCategory>(i);
        if (logCategoryName(category) == name) return category;
    }
    return std::nullopt;
}

namespace Log {

namespace {

// Enough for any line of our own; what the brain sends can be far longer and
// is never written whole.
constexpr size_t maxTextBytes = 2000;

// The rule is the process's and not a caller's: stderr is one per process,
// and lines come from every thread and backend, none of which is handed a
// logger. Each slot holds a level's number, or offCode.
constexpr int offCode = -1;
struct Thresholds {
    Thresholds() {
        for (auto& slot : slots) slot.store(static_cast<int>(LogLevel::info));
    }
    std::array<std::atomic<int>, logCategoryCount> slots;
};
Thresholds shownFrom;

}  // namespace

void useRule(const LogRule& rule) {
    for (size_t i = 0; i < logCategoryCount; ++i) {
        const std::optional<LogLevel> level = rule.threshold(static_cast<LogCategory>(i));
        shownFrom.slots[i].store(level ? static_cast<int>(*level) : offCode, std::memory_order_relaxed);
    }
}

bool shows(LogCategory category, LogLevel level) {
    const auto index = static_cast<size_t>(category);
    if (index >= logCategoryCount) return true;
    const int from = shownFrom.slots[index].load(std::memory_order_relaxed);
    return from != offCode && static_cast<int>(level) >= from;
}

std::string line(LogCategory category, std::string_view text) {
    std::string out = "Noravel: ";
    if (category != LogCategory::session && category != LogCategory::app) {
        out += logCategoryName(category);
        out += ": ";
    }
    const bool cut = text.size() > maxTextBytes;
    text = unicode::utf8Prefix(text, maxTextBytes);
    for (char c : text) out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    if (cut) out += "\xE2\x80\xA6";
    out.push_back('\n');
    return out;
}

void write(LogCategory category, LogLevel level, std::string_view text) {
    if (!shows(category, level)) return;
    const std::string whole = line(category, text);
    size_t done = 0;
    while (done < whole.size()) {
        ssize_t n = ::write(STDERR_FILENO, whole.data() + done, whole.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere to write to: the line is lost, nothing else
        done += static_cast<size_t>(n);
    }
}

void write(LogCategory category, std::string_view text) {
    write(category, LogLevel::info, text);
}

LogSink sink(LogCategory category, LogLevel level) {
    return [category, level](const std::string& text) { write(category, level, text); };
}

}  // namespace Log

}  // namespace taluvar
