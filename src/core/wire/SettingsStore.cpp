#include "core/wire/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/system/PrivateFiles.h"

namespace taluvar {

namespace {

[[noreturn]] void failWith(const std::string& what, const std::filesystem::path& path, int error) {
    throw SettingsError(what + " " + path.string() + ": " + std::strerror(error));
}

void writeAll(int fd, const std::string& text, const std::filesystem::path& path) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failWith("cannot write", path, errno);
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : m_file(std::move(file)) {
    std::ifstream in(m_file, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    try {
        JSONValue parsed = JSONValue::parse(text.str());
        if (auto* object = parsed.asObject()) m_values = std::move(*object);
    } catch (const JSONError&) {
        // A damaged file reads as no settings; the next change replaces it.
    }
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
    std::string text;
    try {
        text = JSONValue(values).write();
    } catch (const JSONError& e) {
        throw SettingsError(std::string("cannot write settings: ") + e.what());
    }
    const std::filesystem::path dir = m_file.parent_path();
    if (!dir.empty()) {
        if (auto failed = PrivateFiles::makeFolders(dir))
            failWith("cannot create folder", failed->folder, failed->error);
    }

    // mkstemp creates the file 0600, so the data is never readable by others.
    std::string temp = m_file.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) failWith("cannot create", temp, errno);
    try {
        writeAll(fd, text, temp);
        if (::fsync(fd) != 0) failWith("cannot flush", temp, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        failWith("cannot write", temp, error);
    }
    if (::rename(temp.c_str(), m_file.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        failWith("cannot replace", m_file, error);
    }
    // Make the rename itself durable.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace taluvar
