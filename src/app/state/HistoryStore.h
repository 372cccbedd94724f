#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/TaskRecord.h"
#include "core/system/LogSink.h"

namespace taluvar {

// The task history file: one compact UTF-8 JSON array of task records, newest
// first, at most maxRecords, replaced atomically at each save, readable by the
// owner only.
class HistoryStore {
  public:
    static constexpr size_t maxRecords = 200;
    // Far above what maxRecords records take; a larger file is treated as unreadable.
    static constexpr size_t maxFileBytes = size_t{32} << 20;

    struct Loaded {
        std::vector<TaskRecord> tasks;
        // Where a file that did not decode went ("" when it could not be moved).
        std::optional<std::filesystem::path> movedAside;
        // When the file was last written, in reference seconds: the last time
        // any task in it was known to be alive.
        std::optional<double> lastWritten;
    };

    // Makes the file's text from a copy of the records, on whatever thread
    // writes it; nothing when they do not encode (logged).
    using Encode = std::function<std::optional<std::string>()>;
    // Hands the way to the file's new text to `persist` at each save instead
    // of writing it, so it is encoded and written later on another thread
    // (see writeFile), and a burst of saves is encoded once.
    using Persist = std::function<void(Encode encode)>;

    HistoryStore(std::filesystem::path file, LogSink log, Persist persist = {});

    [[nodiscard]] const std::filesystem::path& url() const { return m_file; }

    // A missing or empty file is an empty history. A file that does not decode
    // as a whole is moved aside, so that the next save cannot replace it.
    [[nodiscard]] Loaded load() const;
    // The first `count` records of a file that holds more, when they decode:
    // what can be shown before the whole file is read with load(). Nothing
    // otherwise, and nothing is moved aside.
    [[nodiscard]] std::optional<Loaded> loadFirst(size_t count) const;
    // Writes the first maxRecords records; a failure is logged and reported as
    // false (with persist, never). After a load that could not move an unreadable file
    // aside, every save is refused, so that file is never replaced.
    bool save(const std::vector<TaskRecord>& tasks) const;

    // Writes an encoded history atomically, readable by the owner only; a
    // failure is logged and reported as false.
    static bool writeFile(const std::filesystem::path& file, const std::string& text, const LogSink& log);

    // The file's text for the first maxRecords records; throws JSONError for a
    // number that is not finite.
    [[nodiscard]] static std::string encode(const std::vector<TaskRecord>& tasks);
    // Strict: throws JSONError when any record is malformed.
    [[nodiscard]] static std::vector<TaskRecord> decode(std::string_view text);

  private:
    std::filesystem::path m_file;
    LogSink m_log;
    Persist m_persist;
    mutable bool m_keepUnreadable = false;
};

}  // namespace taluvar
