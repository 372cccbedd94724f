#pragma once

#include <filesystem>

namespace taluvar {

// Where the application keeps the user's files.
struct AppPaths {
    std::filesystem::path settingsFile;  // $XDG_CONFIG_HOME/Noravel/settings.json
    std::filesystem::path historyFile;   // $XDG_DATA_HOME/Noravel/history.json

    // From the XDG variables, with their usual defaults under $HOME.
    [[nodiscard]] static AppPaths fromEnvironment();
};

}  // namespace taluvar
