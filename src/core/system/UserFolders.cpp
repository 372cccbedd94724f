#include "core/system/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace taluvar::UserFolders {

namespace {

std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string base(const char* variable, const char* defaultUnderHome) {
    if (std::string value = absoluteVariable(variable); !value.empty()) return withoutTrailingSlashes(value);
    std::string folder = home();
    if (folder.empty()) return {};
    return (folder == "/" ? std::string() : folder) + defaultUnderHome;
}

std::string appFolderIn(const std::string& baseFolder) {
    if (baseFolder.empty()) return {};
    return (baseFolder == "/" ? std::string() : baseFolder) + "/" + std::string(appFolderName);
}

}  // namespace

std::string home() {
    if (std::string value = absoluteVariable("HOME"); !value.empty()) return withoutTrailingSlashes(value);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return withoutTrailingSlashes(entry->pw_dir);
    return {};
}

std::string dataHome() {
    return base("XDG_DATA_HOME", "/.local/share");
}

std::string stateHome() {
    return base("XDG_STATE_HOME", "/.local/state");
}

std::string configHome() {
    return base("XDG_CONFIG_HOME", "/.config");
}

std::string dataFolder() {
    return appFolderIn(dataHome());
}

std::string stateFolder() {
    return appFolderIn(stateHome());
}

std::string configFolder() {
    return appFolderIn(configHome());
}

std::string settingsFile() {
    std::string folder = configFolder();
    return folder.empty() ? folder : folder + "/settings.json";
}

std::string historyFile() {
    std::string folder = dataFolder();
    return folder.empty() ? folder : folder + "/history.json";
}

std::string forUser(std::string_view path) {
    std::string folder = home();
    if (folder.empty() || folder == "/") return std::string(path);
    if (path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/')
        return "~" + std::string(path.substr(folder.size()));
    return std::string(path);
}

}  // namespace taluvar::UserFolders
