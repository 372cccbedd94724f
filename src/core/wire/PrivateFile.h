#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace taluvar {

// A file of the user's data could not be written.
class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Files holding the user's data: readable by the owner only, in folders
// readable by the owner only, never seen half-written.
namespace PrivateFile {

// Creates the missing folders of `dir`, each 0700; existing ones are left as they are.
void makeFolders(const std::filesystem::path& dir);

// Writes the text to a temporary file (0600) beside `file`, flushes it and
// renames it over `file`. Throws FileWriteError; the old file is then intact.
void writeAtomically(const std::filesystem::path& file, std::string_view text);

// Reads the whole file; none when it cannot be opened.
[[nodiscard]] std::optional<std::string> read(const std::filesystem::path& file);

// Renames a file that could not be read to "NAME.bad-YYYYMMDD-HHMMSS" (UTC;
// ".N" added when that name is taken), so that the next write does not
// replace what the user had. Gives the new path, or none when the rename failed.
[[nodiscard]] std::optional<std::filesystem::path> moveAside(
    const std::filesystem::path& file,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace PrivateFile

}  // namespace taluvar
