#pragma once

#include <filesystem>
#include <optional>

// Folders and files that hold the user's data: folders 0700, files 0600, so no
// other user of the machine can read them.
namespace taluvar::PrivateFiles {

// The folder that could not be made, and why (an errno value).
struct FolderFailure {
    std::filesystem::path folder;
    int error = 0;
};

// Creates the folder and its missing parents; each folder this creates is 0700.
// Folders that already exist are left as they are.
[[nodiscard]] std::optional<FolderFailure> makeFolders(const std::filesystem::path& folder);

// makeFolders, then the folder itself must be a real folder (not a link) of
// this user, and is made 0700 when it is not.
[[nodiscard]] bool makePrivateFolder(const std::filesystem::path& folder);

// Opens the file for writing, emptied, readable by this user only (0600 even
// where it existed with other rights); never through a symbolic link. A
// descriptor (close-on-exec) or -1 with errno set.
[[nodiscard]] int createPrivateFile(const std::filesystem::path& file);

}  // namespace taluvar::PrivateFiles
