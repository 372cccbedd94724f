#pragma once

#include <string>
#include <string_view>

// Where the user's files live: home and the XDG base folders, with the
// application's own folder in each. Read from the environment at each call.
namespace taluvar::UserFolders {

inline constexpr std::string_view appFolderName = "Noravel";

// $HOME when it is an absolute path, else the password entry's; empty when
// neither is known. Never ends in a slash, except for "/" itself.
[[nodiscard]] std::string home();

// An XDG base folder: the variable when it holds an absolute path (a relative
// one is ignored, as the XDG rules say), else its default under home; empty
// when there is no home.
[[nodiscard]] std::string dataHome();    // $XDG_DATA_HOME, ~/.local/share
[[nodiscard]] std::string stateHome();   // $XDG_STATE_HOME, ~/.local/state
[[nodiscard]] std::string configHome();  // $XDG_CONFIG_HOME, ~/.config

// The application's folder in each base folder (history.json and brain.json;
// brain.log; settings.json); empty when the base folder is unknown.
[[nodiscard]] std::string dataFolder();
[[nodiscard]] std::string stateFolder();
[[nodiscard]] std::string configFolder();

// The application's own files in those folders; empty when the folder is unknown.
[[nodiscard]] std::string settingsFile();  // configFolder()/settings.json
[[nodiscard]] std::string historyFile();   // dataFolder()/history.json

// A path inside home written as "~/…", for texts the user reads; any other path as it is.
[[nodiscard]] std::string forUser(std::string_view path);

}  // namespace taluvar::UserFolders
