#include "app/state/HistoryStore.h"

#include <sys/stat.h>

#include <memory>

#include "app/state/ReferenceDate.h"
#include "core/system/PrivateFiles.h"

namespace taluvar {

namespace {

// When the file was last written, in reference seconds.
std::optional<double> lastWritten(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9 -
           ReferenceDate::unixOffsetSeconds;
}

// Where the first `count` elements of a JSON array end in the text (just past
// the last of them), when the array holds more; nothing when it does not, or
// the text is no array.
std::optional<size_t> endOfFirst(std::string_view text, size_t count) {
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos || text[i] != '[' || count == 0) return std::nullopt;
    int depth = 0;
    bool inString = false;
    size_t elements = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) return std::nullopt;
        } else if (c == ',' && depth == 1 && ++elements == count) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

HistoryStore::HistoryStore(std::filesystem::path file, LogSink log, Persist persist)
    : m_file(std::move(file)), m_log(std::move(log)), m_persist(std::move(persist)) {}

std::string HistoryStore::encode(const std::vector<TaskRecord>& tasks) {
    const size_t count = std::min(tasks.size(), maxRecords);
    std::vector<TaskRecord> kept(tasks.begin(), tasks.begin() + static_cast<std::ptrdiff_t>(count));
    return JSONValue::from(kept).write();
}

std::vector<TaskRecord> HistoryStore::decode(std::string_view text) {
    return JSONValue::parse(text).decode<std::vector<TaskRecord>>();
}

HistoryStore::Loaded HistoryStore::load() const {
    Loaded loaded;
    std::error_code ec;
    if (!std::filesystem::exists(m_file, ec)) return loaded;
    loaded.lastWritten = lastWritten(m_file);
    std::optional<std::string> text = PrivateFiles::read(m_file, maxFileBytes);
    if (text && text->empty()) return loaded;
    std::string why = "it cannot be read";
    if (text) {
        try {
            loaded.tasks = decode(*text);
            return loaded;
        } catch (const JSONError& e) {
            why = e.what();
        }
    }
    loaded.movedAside = PrivateFiles::moveAside(m_file).value_or(std::filesystem::path());
    m_keepUnreadable = loaded.movedAside->empty();
    if (m_log) {
        if (loaded.movedAside->empty()) {
            m_log("the task history " + m_file.string() + " does not decode (" + why +
                  ") and could not be moved aside; starting with an empty history");
        } else {
            m_log("the task history " + m_file.string() + " does not decode (" + why + "); moved it to " +
                  loaded.movedAside->string() + " and started with an empty history");
        }
    }
    return loaded;
}

std::optional<HistoryStore::Loaded> HistoryStore::loadFirst(size_t count) const {
    std::optional<std::string> text = PrivateFiles::read(m_file, maxFileBytes);
    if (!text) return std::nullopt;
    const std::optional<size_t> end = endOfFirst(*text, count);
    if (!end) return std::nullopt;
    Loaded loaded;
    loaded.lastWritten = lastWritten(m_file);
    try {
        loaded.tasks = decode(text->substr(0, *end) + "]");
    } catch (const JSONError&) {
        return std::nullopt;
    }
    return loaded;
}

bool HistoryStore::save(const std::vector<TaskRecord>& tasks) const {
    if (m_keepUnreadable) {
        if (m_log)
            m_log("not saving the task history: " + m_file.string() + " could not be read or moved aside");
        return false;
    }
    if (m_persist) {
        // A copy, so the main thread only copies; the encoding, which costs
        // far more, happens once for a burst and off this thread.
        auto kept = std::make_shared<const std::vector<TaskRecord>>(
            tasks.begin(), tasks.begin() + static_cast<std::ptrdiff_t>(std::min(tasks.size(), maxRecords)));
        m_persist([kept, log = m_log]() -> std::optional<std::string> {
            try {
                return JSONValue::from(*kept).write();
            } catch (const JSONError& e) {
                if (log) log(std::string("cannot encode the task history: ") + e.what());
                return std::nullopt;
            }
        });
        return true;
    }
    std::string text;
    try {
        text = encode(tasks);
    } catch (const JSONError& e) {
        if (m_log) m_log(std::string("cannot encode the task history: ") + e.what());
        return false;
    }
    return writeFile(m_file, text, m_log);
}

bool HistoryStore::writeFile(const std::filesystem::path& file, const std::string& text, const LogSink& log) {
    try {
        PrivateFiles::writeAtomically(file, text);
        return true;
    } catch (const FileWriteError& e) {
        if (log) log(std::string("cannot save the task history: ") + e.what());
    }
    return false;
}

}  // namespace taluvar
