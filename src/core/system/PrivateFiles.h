#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/system/FileWriteError.h"

// Folders and files that hold the user's data: folders 0700, files 0600, so no
// other user of the machine can read them, and never seen half-written.
namespace taluvar::PrivateFiles {

// The folder that could not be made, and why (an errno value).
struct FolderFailure {
    std::filesystem::path folder;
    int error = 0;
};

// Creates the folder and its missing parents; each folder this creates is
// 0700, and so is the folder itself where it existed, is this user's and is
// not a link.
// Parents that already exist are left as they are.
[[nodiscard]] std::optional<FolderFailure> makeFolders(const std::filesystem::path& folder);

// makeFolders, then the folder itself must be a real folder (not a link) of
// this user, and is made 0700 when it is not.
[[nodiscard]] bool makePrivateFolder(const std::filesystem::path& folder);

// Opens the file for writing, emptied, readable by this user only (0600 even
// where it existed with other rights); never through a symbolic link. A
// descriptor (close-on-exec) or -1 with errno set.
[[nodiscard]] int createPrivateFile(const std::filesystem::path& file);

// Writes the text to a temporary file (0600) beside `file`, flushes it and
// renames it over `file`, making the missing folders on the way. Throws
// FileWriteError; the old file is then intact.
void writeAtomically(const std::filesystem::path& file, std::string_view text);

// Reads the whole file; none when it cannot be opened, is not a regular file
// (a pipe, a device) or holds more than maxBytes. Opening never waits for a
// writer. A file of this user's is made 0600 on the way.
[[nodiscard]] std::optional<std::string> read(const std::filesystem::path& file,
                                              size_t maxBytes = std::numeric_limits<size_t>::max());

// Renames a file that could not be read to "NAME.bad-YYYYMMDD-HHMMSS" (UTC;
// ".N" added when that name is taken), so that the next write does not
// replace what the user had; what is kept is 0600. Gives the new path, or
// none when the rename failed.
[[nodiscard]] std::optional<std::filesystem::path> moveAside(
    const std::filesystem::path& file,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace taluvar::PrivateFiles
