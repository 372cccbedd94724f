#include "core/system/Log.h"

#include <unistd.h>

#include <cerrno>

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
    }
    return "unknown";
}

namespace Log {

namespace {

// Enough for any line of our own; what the brain sends can be far longer and
// is never written whole.
constexpr size_t maxTextBytes = 2000;

}  // namespace

std::string line(LogCategory category, std::string_view text) {
    std::string out = "Noravel: ";
    if (category != LogCategory::session && category != LogCategory::app) {
        out += logCategoryName(category);
        out += ": ";
    }
    bool cut = false;
    if (text.size() > maxTextBytes) {
        size_t at = maxTextBytes;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        text = text.substr(0, at);
        cut = true;
    }
    for (char c : text) out.push_back(c == '\n' || c == '\r' ? ' ' : c);
    if (cut) out += "\xE2\x80\xA6";
    out.push_back('\n');
    return out;
}

void write(LogCategory category, std::string_view text) {
    const std::string whole = line(category, text);
    size_t done = 0;
    while (done < whole.size()) {
        ssize_t n = ::write(STDERR_FILENO, whole.data() + done, whole.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere to write to: the line is lost, nothing else
        done += static_cast<size_t>(n);
    }
}

LogSink sink(LogCategory category) {
    return [category](const std::string& text) { write(category, text); };
}

}  // namespace Log

}  // namespace taluvar
