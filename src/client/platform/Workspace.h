#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/platform/PlatformResult.h"

namespace taluvar {

enum class ActivationPolicy { regular, accessory, prohibited };

// A running application: a process with a top-level window, matched to its
// installed entry where one is known. Locations are absolute paths that
// compare equal when they name the same entry.
struct RunningApp {
    int32_t pid = 0;
    std::optional<std::string> bundleId;       // the installed entry's id
    std::optional<std::string> localizedName;  // the name shown to the user
    std::optional<std::string> executablePath;
    std::optional<std::string> bundlePath;  // location of the installed entry
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool terminated = false;

    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

// A folder of installed applications and whether names may match loosely there.
struct AppFolder {
    std::string path;
    bool allowsLooseMatch = true;
    friend bool operator==(const AppFolder&, const AppFolder&) = default;
};

// One installed application entry directly inside a folder.
struct InstalledAppEntry {
    std::string path;         // the entry's location
    std::string extension;    // lower-case extension of the entry's file name
    std::string baseName;     // the file name without its extension
    std::string displayName;  // the name the desktop shows for it
    friend bool operator==(const InstalledAppEntry&, const InstalledAppEntry&) = default;
};

// The entry's own description keys, by the designed key names
// ("LSUIElement", "LSBackgroundOnly").
using AppInfoValue = std::variant<bool, std::string, double>;
using AppInfo = std::map<std::string, AppInfoValue>;

// What a launch reported back.
struct LaunchReport {
    std::optional<RunningApp> app;
    std::optional<PlatformError> error;
};

// One observer of the workspace, to remove it by; 0 is none.
using WorkspaceObserver = uint64_t;

// Applications, places and default handlers of the desktop session.
class Workspace {
  public:
    virtual ~Workspace() = default;

    virtual std::vector<RunningApp> runningApps() = 0;
    virtual std::optional<RunningApp> runningApp(int32_t pid) = 0;
    virtual std::optional<RunningApp> frontmostApp() = 0;
    // Calls back, on the main thread, with each application that becomes
    // frontmost, until the observer is removed.
    virtual WorkspaceObserver observeActivations(std::function<void(const RunningApp&)> onActivate) = 0;
    // Calls back, on the main thread, with each application that starts (a
    // process that shows its first window), whether or not it comes to the
    // front, until the observer is removed.
    virtual WorkspaceObserver observeLaunches(std::function<void(const RunningApp&)> onLaunch) = 0;
    // Harmless for an observer removed already.
    virtual void removeObserver(WorkspaceObserver observer) = 0;
    virtual PlatformStatus activate(int32_t pid) = 0;
    // Asks politely; false when the application refused or could not be asked.
    virtual bool terminate(int32_t pid) = 0;

    // Opening addresses, folders and settings panes.
    virtual PlatformStatus openURL(const std::string& url) = 0;
    virtual PlatformStatus openFolder(const std::string& path) = 0;
    virtual PlatformStatus openSettingsPane(const std::string& paneId) = 0;
    // Launches the installed entry; the report arrives on another thread.
    virtual void launch(const std::string& appPath, std::function<void(LaunchReport)> done) = 0;

    // Installed applications.
    virtual std::vector<AppFolder> applicationFolders() = 0;
    virtual PlatformResult<std::vector<InstalledAppEntry>> listFolder(const std::string& path) = 0;
    virtual std::optional<AppInfo> appInfo(const std::string& appPath) = 0;
    virtual std::optional<std::string> appPathForBundleId(const std::string& bundleId) = 0;

    // Default handlers of a URL scheme ("https", "mailto") and every handler of it.
    virtual std::optional<std::string> defaultHandler(const std::string& scheme) = 0;
    virtual std::vector<std::string> handlers(const std::string& scheme) = 0;
    // The entries standing for the file manager and the settings application.
    virtual std::optional<std::string> fileManagerBundleId() = 0;
    virtual std::optional<std::string> settingsBundleId() = 0;

    // Places.
    virtual std::string homeDirectory() = 0;
    [[nodiscard]] virtual bool isDirectory(const std::string& path) = 0;
};

}  // namespace taluvar
