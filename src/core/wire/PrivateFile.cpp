#include "core/wire/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace taluvar::PrivateFile {

namespace {

[[noreturn]] void failWith(const std::string& what, const std::filesystem::path& path, int error) {
    throw FileWriteError(what + " " + path.string() + ": " + std::strerror(error));
}

void writeAll(int fd, std::string_view text, const std::filesystem::path& path) {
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

std::string stamp(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

void makeFolders(const std::filesystem::path& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return;
    makeFolders(dir.parent_path());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) failWith("cannot create folder", dir, errno);
}

void writeAtomically(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path dir = file.parent_path();
    makeFolders(dir);

    // mkstemp creates the file 0600, so the data is never readable by others.
    std::string temp = file.string() + ".XXXXXX";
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
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        failWith("cannot replace", file, error);
    }
    // Make the rename itself durable.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

std::optional<std::string> read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                               std::chrono::system_clock::time_point now) {
    const std::string base = file.string() + ".bad-" + stamp(now);
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path target = n == 0 ? base : base + "." + std::to_string(n);
        // link() never replaces an existing file, unlike rename().
        if (::link(file.c_str(), target.c_str()) == 0) {
            if (::unlink(file.c_str()) != 0) {
                ::unlink(target.c_str());
                return std::nullopt;
            }
            return target;
        }
        const int error = errno;
        if (error == EEXIST) continue;
        // Where hard links are refused, a rename to a free name does the same.
        if (error != EPERM && error != EXDEV && error != ENOTSUP) return std::nullopt;
        std::error_code ec;
        if (std::filesystem::exists(target, ec)) continue;
        if (::rename(file.c_str(), target.c_str()) == 0) return target;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace taluvar::PrivateFile
