#include "core/system/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace taluvar::PrivateFiles {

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

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

// What is kept of an unreadable file holds the user's data like the file did.
void makeOwnerOnly(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    Descriptor open{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) return;
    if ((S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) && (info.st_mode & 0777) != 0600)
        (void)::fchmod(fd, 0600);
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

std::optional<FolderFailure> makeFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return FolderFailure{folder, ENOENT};
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (part == partial.root_path() || part.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return FolderFailure{partial, errno};
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return FolderFailure{folder, errno};
    if (!S_ISDIR(info.st_mode)) return FolderFailure{folder, ENOTDIR};
    // A folder made earlier by hand or by another program may be open to
    // others; where a link points is not ours to change.
    struct stat own {};
    if (::lstat(folder.c_str(), &own) == 0 && S_ISDIR(own.st_mode) && own.st_uid == ::geteuid() &&
        (own.st_mode & 0777) != 0700)
        (void)::chmod(folder.c_str(), 0700);
    return std::nullopt;
}

bool makePrivateFolder(const std::filesystem::path& folder) {
    if (makeFolders(folder)) return false;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

int createPrivateFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    // An existing file keeps its rights through open; take them back.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void writeAtomically(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path dir = file.parent_path();
    if (!dir.empty()) {
        if (auto failed = makeFolders(dir)) failWith("cannot create folder", failed->folder, failed->error);
    }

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

std::optional<std::string> read(const std::filesystem::path& file, size_t maxBytes) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Descriptor open{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) return std::nullopt;
    if (info.st_uid == ::geteuid() && (info.st_mode & 0777) != 0600) (void)::fchmod(fd, 0600);
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        // The file may grow while it is read.
        if (static_cast<size_t>(n) > maxBytes - text.size()) return std::nullopt;
        text.append(buffer, static_cast<size_t>(n));
    }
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
            makeOwnerOnly(target);
            return target;
        }
        const int error = errno;
        if (error == EEXIST) continue;
        // Where hard links are refused, a rename to a free name does the same.
        if (error != EPERM && error != EXDEV && error != ENOTSUP) return std::nullopt;
        std::error_code ec;
        if (std::filesystem::exists(target, ec)) continue;
        if (::rename(file.c_str(), target.c_str()) != 0) return std::nullopt;
        makeOwnerOnly(target);
        return target;
    }
    return std::nullopt;
}

}  // namespace taluvar::PrivateFiles
