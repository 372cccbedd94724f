#include "core/wire/SettingsStore.h"

#include "core/system/PrivateFiles.h"

namespace taluvar {

SettingsStore::SettingsStore(std::filesystem::path file) : SettingsStore(std::move(file), nullptr) {}

SettingsStore::SettingsStore(std::filesystem::path file, Persist persist)
    : m_file(std::move(file)), m_persist(std::move(persist)) {
    std::error_code ec;
    if (!std::filesystem::exists(m_file, ec)) return;
    std::optional<std::string> text = PrivateFiles::read(m_file, maxFileBytes);
    if (text && text->empty()) return;
    if (text) {
        try {
            JSONValue parsed = JSONValue::parse(*text);
            if (auto* object = parsed.asObject()) {
                m_values = std::move(*object);
                return;
            }
        } catch (const JSONError&) {
        }
    }
    m_movedAside = PrivateFiles::moveAside(m_file).value_or(std::filesystem::path());
}

std::optional<JSONValue> SettingsStore::value(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void SettingsStore::setValue(std::string key, JSONValue value) {
    std::lock_guard lock(m_mutex);
    JSONValue::Object next = m_values;
    next.insert_or_assign(std::move(key), std::move(value));
    save(next);
    m_values = std::move(next);
}

void SettingsStore::remove(std::string_view key) {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    JSONValue::Object next = m_values;
    next.erase(std::string(key));
    save(next);
    m_values = std::move(next);
}

void SettingsStore::save(const JSONValue::Object& values) const {
    if (m_movedAside && m_movedAside->empty())
        throw SettingsError("cannot write settings: " + m_file.string() +
                            " could not be read or moved aside");
    std::string text;
    try {
        text = JSONValue(values).write();
    } catch (const JSONError& e) {
        throw SettingsError(std::string("cannot write settings: ") + e.what());
    }
    if (m_persist) {
        m_persist(std::move(text));
        return;
    }
    writeFile(m_file, text);
}

void SettingsStore::writeFile(const std::filesystem::path& file, std::string_view text) {
    try {
        PrivateFiles::writeAtomically(file, text);
    } catch (const FileWriteError& e) {
        throw SettingsError(e.what());
    }
}

}  // namespace taluvar
