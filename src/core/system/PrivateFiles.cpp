#include "core/system/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace taluvar::PrivateFiles {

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

}  // namespace taluvar::PrivateFiles
