#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/wire/Codec.h"
#include "core/wire/JSONValue.h"

namespace taluvar {

// The settings file could not be written.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Typed settings kept as one JSON object in a file of their own. Values keep
// their JSON types; every change is written at once, atomically (a temporary
// file renamed over the old one), readable by the owner only.
class SettingsStore {
  public:
    // A larger file is not the user's settings; it is treated as unreadable.
    static constexpr size_t maxFileBytes = size_t{4} << 20;

    // Reads the file when it exists; a missing or empty file is an empty store.
    // A file that cannot be read as settings is moved aside first (see
    // movedAside()), so the next change cannot replace what the user had.
    explicit SettingsStore(std::filesystem::path file);
    // Hands the file's new text to `persist` at each change instead of writing
    // it, so it can be written later on another thread (see writeFile).
    using Persist = std::function<void(std::string text)>;
    SettingsStore(std::filesystem::path file, Persist persist);

    // Writes the text atomically, readable by the owner only; throws SettingsError.
    static void writeFile(const std::filesystem::path& file, std::string_view text);

    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
    // Where an unreadable settings file went, for the owner to log; "" when it
    // could not be moved.
    [[nodiscard]] const std::optional<std::filesystem::path>& movedAside() const { return m_movedAside; }

    [[nodiscard]] std::optional<JSONValue> value(std::string_view key) const;
    // The stored value read as T; absent when missing, null or of another type.
    template <class T>
    [[nodiscard]] std::optional<T> get(std::string_view key) const {
        std::optional<JSONValue> stored = value(key);
        if (!stored || stored->isNull()) return std::nullopt;
        try {
            return stored->decode<T>();
        } catch (const JSONError&) {
            return std::nullopt;
        }
    }

    // Throw SettingsError when the value or the file cannot be written (with
    // persist, only when the value cannot); the change is then not kept in
    // memory either. When an unreadable file could
    // not be moved aside, every write fails rather than replace it.
    void setValue(std::string key, JSONValue value);
    template <class T>
    void set(std::string key, const T& value) {
        JSONValue json;
        try {
            json = JSONValue::from(value);
        } catch (const JSONError& e) {
            throw SettingsError("cannot store \"" + key + "\": " + e.what());
        }
        setValue(std::move(key), std::move(json));
    }
    void remove(std::string_view key);

  private:
    void save(const JSONValue::Object& values) const;

    std::filesystem::path m_file;
    Persist m_persist;
    mutable std::mutex m_mutex;
    JSONValue::Object m_values;
    std::optional<std::filesystem::path> m_movedAside;
};

}  // namespace taluvar
