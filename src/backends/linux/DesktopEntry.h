#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taluvar::linux_backend {

// The [Desktop Entry] group of one .desktop file, values unescaped.
struct DesktopEntry {
    std::string path;  // the file it came from
    std::string id;    // file name without ".desktop"
    std::string type;
    std::string name;  // in the user's language where the file has it
    std::optional<std::string> exec;
    std::optional<std::string> tryExec;
    std::optional<std::string> icon;
    std::optional<std::string> startupWMClass;
    std::vector<std::string> mimeTypes;
    bool noDisplay = false;
    bool hidden = false;
    bool terminal = false;

    // Parses the file's text; absent when it has no [Desktop Entry] group.
    // languages: the user's language tags, most wanted first ("de_DE", "de").
    [[nodiscard]] static std::optional<DesktopEntry> parse(std::string_view text, std::string path,
                                                           const std::vector<std::string>& languages = {});
    [[nodiscard]] static std::optional<DesktopEntry> load(const std::string& path,
                                                          const std::vector<std::string>& languages = {});
};

// The language tags to look names up by, from LC_ALL, LC_MESSAGES or LANG.
[[nodiscard]] std::vector<std::string> userLanguages();

}  // namespace taluvar::linux_backend
