#include "backends/linux/XdgWorkspace.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "backends/linux/DesktopEntry.h"
#include "backends/linux/ExecLine.h"
#include "backends/linux/UrlText.h"
#include "client/runtime/Spawn.h"
#include "core/system/UserFolders.h"

namespace taluvar::linux_backend {

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::vector<std::string> splitPaths(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ':')) {
        while (part.size() > 1 && part.back() == '/') part.pop_back();
        if (!part.empty() && part.front() == '/') out.push_back(part);
    }
    return out;
}

// Starts an opener or application; the error names the program.
PlatformResult<SpawnedProcess> startProgram(const std::vector<std::string>& argv) {
    auto child = spawnProgram(argv);
    if (!child.ok() && !argv.empty() && !argv.front().empty())
        return PlatformError{"cannot start " + argv.front() + ": " + child.error().message};
    return child;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> readLink(const std::string& path) {
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return std::nullopt;
    return std::string(buf, static_cast<size_t>(n));
}

std::vector<std::string> cmdline(int32_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> out;
    std::string arg;
    while (std::getline(f, arg, '\0')) out.push_back(arg);
    return out;
}

std::string comm(int32_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/comm");
    std::string s;
    std::getline(f, s);
    return s;
}

bool alive(int32_t pid) {
    struct stat st {};
    return pid > 0 && stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0;
}

// Settings panels of the desktops' settings applications, by the designed
// pane identifiers. Only these fixed words ever reach a command line.
struct PanelNames {
    const char* gnome;
    const char* kde;
};
const std::map<std::string, PanelNames>& panels() {
    static const std::map<std::string, PanelNames> table{
        {"com.apple.wifi-settings-extension", {"wifi", "kcm_networkmanagement"}},
        {"com.apple.BluetoothSettings", {"bluetooth", "kcm_bluetooth"}},
        {"com.apple.Sound-Settings.extension", {"sound", "kcm_pulseaudio"}},
        {"com.apple.Displays-Settings.extension", {"display", "kcm_kscreen"}},
        {"com.apple.Notifications-Settings.extension", {"notifications", "kcm_notifications"}},
        {"com.apple.Battery-Settings.extension", {"power", "kcm_powerdevilprofilesconfig"}},
        {"com.apple.Network-Settings.extension", {"network", "kcm_networkmanagement"}},
        {"com.apple.Keyboard-Settings.extension", {"keyboard", "kcm_keyboard"}},
        {"com.apple.Appearance-Settings.extension", {"background", "kcm_lookandfeel"}},
    };
    return table;
}

struct SettingsApp {
    const char* entryId;
    const char* program;
    bool gnome;
};
constexpr SettingsApp settingsApps[] = {
    {"org.gnome.Settings", "gnome-control-center", true},
    {"gnome-control-center", "gnome-control-center", true},
    {"systemsettings", "systemsettings", false},
    {"kdesystemsettings", "systemsettings", false},
};

class XdgWorkspace final : public Workspace {
  public:
    XdgWorkspace(XdgPaths paths, std::shared_ptr<WindowList> windows, std::shared_ptr<DesktopWindows> desktop,
                 std::shared_ptr<MainThreadDispatcher> mainThread)
        : m_paths(std::move(paths)),
          m_windows(std::move(windows)),
          m_desktop(std::move(desktop)),
          m_main(std::move(mainThread)),
          m_languages(userLanguages()) {}

    // ---- running applications
    std::vector<RunningApp> runningApps() override {
        std::vector<RunningApp> out;
        auto entries = allEntries();
        for (int32_t pid : windowOwners()) {
            if (auto app = describe(pid, true, entries)) out.push_back(*app);
        }
        return out;
    }

    std::optional<RunningApp> runningApp(int32_t pid) override {
        if (!alive(pid)) return std::nullopt;
        auto owners = windowOwners();
        bool hasWindow = std::find(owners.begin(), owners.end(), pid) != owners.end();
        return describe(pid, hasWindow, allEntries());
    }

    std::optional<RunningApp> frontmostApp() override {
        if (!m_desktop) return std::nullopt;
        auto pid = m_desktop->activeWindowPid();
        if (!pid) return std::nullopt;
        return runningApp(*pid);
    }

    void observeActivations(std::function<void(const RunningApp&)> onActivate) override {
        if (!m_desktop) return;
        std::weak_ptr<MainThreadDispatcher> main = m_main;
        auto callback = std::make_shared<std::function<void(const RunningApp&)>>(std::move(onActivate));
        m_desktop->watchActiveWindow([this, main, callback](int32_t pid) {
            auto app = runningApp(pid);
            if (!app) return;
            if (auto m = main.lock()) m->post([callback, app = *app] { (*callback)(app); });
        });
    }

    PlatformStatus activate(int32_t pid) override {
        if (!m_desktop) return PlatformError{"no window manager connection to activate windows with"};
        return m_desktop->activate(pid);
    }

    bool terminate(int32_t pid) override { return m_desktop && alive(pid) && m_desktop->close(pid).ok(); }

    // ---- opening
    PlatformStatus openURL(const std::string& url) override {
        if (!hasUrlScheme(url)) return PlatformError{"not an address with a scheme: " + url};
        return runOpener({"xdg-open", percentEncodeOutsideUrlSyntax(url)});
    }

    PlatformStatus openFolder(const std::string& path) override {
        std::string real = realPlace(path);
        if (real.empty() || real.front() != '/') return PlatformError{"not an absolute folder path: " + path};
        if (!isDir(real)) return PlatformError{"no such folder: " + real};
        return runOpener({"xdg-open", fileUrl(real)});
    }

    PlatformStatus openSettingsPane(const std::string& paneId) override {
        auto panel = panels().find(paneId);
        for (const auto& app : settingsApps) {
            if (!findEntry(app.entryId) || !programExists(app.program)) continue;
            if (panel == panels().end()) break;
            return runOpener({app.program, app.gnome ? panel->second.gnome : panel->second.kde});
        }
        return PlatformError{"no settings application with a panel for " + paneId + " is installed"};
    }

    void launch(const std::string& appPath, std::function<void(LaunchReport)> done) override {
        LaunchReport report;
        auto entry = DesktopEntry::load(appPath, m_languages);
        auto argv = entry && entry->exec
                        ? parseExecLine(*entry->exec, {entry->name, entry->icon.value_or(""), entry->path})
                        : PlatformResult<std::vector<std::string>>(
                              PlatformError{"the entry " + appPath + " has no Exec line"});
        if (entry && entry->terminal)
            argv = PlatformError{"the entry " + appPath + " must run in a terminal"};
        if (!argv.ok()) {
            report.error = argv.error();
        } else {
            auto child = startProgram(argv.value());
            if (!child.ok()) {
                report.error = child.error();
            } else {
                RunningApp app;
                app.pid = child.value().pid();
                app.bundleId = entry->id;
                app.localizedName = entry->name;
                app.bundlePath = entry->path;
                report.app = app;
            }
        }
        // Reported from another thread, as the interface promises.
        std::thread([done = std::move(done), report = std::move(report)] { done(report); }).detach();
    }

    // ---- installed applications
    std::vector<AppFolder> applicationFolders() override {
        std::vector<AppFolder> out;
        for (const auto& dir : dataFolders()) out.push_back({dir + "/applications", true});
        return out;
    }

    PlatformResult<std::vector<InstalledAppEntry>> listFolder(const std::string& path) override {
        auto entries = entriesIn(path);
        if (!entries.ok()) return entries.error();
        std::vector<InstalledAppEntry> out;
        for (const auto& e : entries.value()) out.push_back({e.path, "desktop", e.id, e.name});
        return out;
    }

    std::optional<AppInfo> appInfo(const std::string& appPath) override {
        auto entry = DesktopEntry::load(appPath, m_languages);
        if (!entry) return std::nullopt;
        // An entry kept out of the menus is the closest thing to a menu-bar-only application.
        return AppInfo{{"LSUIElement", entry->noDisplay}, {"LSBackgroundOnly", false}};
    }

    std::optional<std::string> appPathForBundleId(const std::string& bundleId) override {
        auto e = findEntry(bundleId);
        if (!e) return std::nullopt;
        return e->path;
    }

    std::optional<std::string> defaultHandler(const std::string& scheme) override {
        return defaultFor("x-scheme-handler/" + lower(scheme));
    }

    std::vector<std::string> handlers(const std::string& scheme) override {
        std::string mime = "x-scheme-handler/" + lower(scheme);
        std::vector<std::string> out;
        for (const auto& e : allEntries()) {
            if (std::find(e.mimeTypes.begin(), e.mimeTypes.end(), mime) != e.mimeTypes.end())
                out.push_back(e.path);
        }
        if (auto d = defaultFor(mime); d && std::find(out.begin(), out.end(), *d) == out.end())
            out.push_back(*d);
        return out;
    }

    std::optional<std::string> fileManagerBundleId() override {
        auto path = defaultFor("inode/directory");
        if (!path) return std::nullopt;
        auto e = DesktopEntry::load(*path, m_languages);
        if (!e) return std::nullopt;
        return e->id;
    }

    std::optional<std::string> settingsBundleId() override {
        for (const auto& app : settingsApps) {
            if (findEntry(app.entryId)) return std::string(app.entryId);
        }
        return std::nullopt;
    }

    std::string homeDirectory() override { return m_paths.home; }
    bool isDirectory(const std::string& path) override { return isDir(path); }

  private:
    std::vector<std::string> dataFolders() const {
        std::vector<std::string> out{m_paths.dataHome};
        for (const auto& d : m_paths.dataDirs) {
            if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
        }
        return out;
    }

    // The application entries directly in a folder: hidden, non-application
    // and uninstalled (TryExec missing) entries left out.
    PlatformResult<std::vector<DesktopEntry>> entriesIn(const std::string& folder) const {
        DIR* dir = opendir(folder.c_str());
        if (!dir) return PlatformError{"cannot list " + folder};
        std::vector<std::string> names;
        while (dirent* d = readdir(dir)) {
            std::string name = d->d_name;
            if (name.empty() || name.front() == '.') continue;
            if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) continue;
            names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        std::vector<DesktopEntry> out;
        for (const auto& name : names) {
            auto e = DesktopEntry::load(folder + "/" + name, m_languages);
            if (!e || e->hidden || e->type != "Application" || !e->exec) continue;
            if (e->tryExec && !programExists(*e->tryExec)) continue;
            out.push_back(std::move(*e));
        }
        return out;
    }

    // Every entry, an id found in an earlier folder hiding later ones.
    std::vector<DesktopEntry> allEntries() const {
        std::vector<DesktopEntry> out;
        std::set<std::string> ids;
        for (const auto& dir : dataFolders()) {
            auto entries = entriesIn(dir + "/applications");
            if (!entries.ok()) continue;
            for (auto& e : entries.value()) {
                if (ids.insert(e.id).second) out.push_back(std::move(e));
            }
        }
        return out;
    }

    std::optional<DesktopEntry> findEntry(const std::string& id) const {
        if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
        for (const auto& dir : dataFolders()) {
            auto e = DesktopEntry::load(dir + "/applications/" + id + ".desktop", m_languages);
            if (e && !e->hidden && e->type == "Application") return e;
        }
        return std::nullopt;
    }

    // The default application of a MIME type from the mimeapps.list files, in
    // their order of precedence; else the first entry that handles it.
    std::optional<std::string> defaultFor(const std::string& mime) const {
        std::vector<std::string> lists{m_paths.configHome + "/mimeapps.list"};
        for (const auto& d : m_paths.configDirs) lists.push_back(d + "/mimeapps.list");
        for (const auto& d : dataFolders()) lists.push_back(d + "/applications/mimeapps.list");
        for (const auto& list : lists) {
            std::ifstream f(list);
            std::string line;
            bool inDefaults = false;
            while (std::getline(f, line)) {
                if (!line.empty() && line.front() == '[') {
                    inDefaults = line.rfind("[Default Applications]", 0) == 0;
                    continue;
                }
                if (!inDefaults || line.rfind(mime + "=", 0) != 0) continue;
                std::stringstream ids(line.substr(mime.size() + 1));
                std::string id;
                while (std::getline(ids, id, ';')) {
                    if (id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0)
                        id.resize(id.size() - 8);
                    if (auto e = findEntry(id)) return e->path;
                }
            }
        }
        for (const auto& e : allEntries()) {
            if (std::find(e.mimeTypes.begin(), e.mimeTypes.end(), mime) != e.mimeTypes.end()) return e.path;
        }
        return std::nullopt;
    }

    // Owners of ordinary top-level windows, shown or not, in stacking order.
    std::vector<int32_t> windowOwners() const {
        std::vector<int32_t> out;
        if (!m_windows) return out;
        auto list = m_windows->allWindows();
        if (!list.ok()) return out;
        for (const auto& w : list.value()) {
            if (!w.ownerPid || (w.layer && *w.layer != 0)) continue;
            if (std::find(out.begin(), out.end(), *w.ownerPid) == out.end()) out.push_back(*w.ownerPid);
        }
        return out;
    }

    std::optional<RunningApp> describe(int32_t pid, bool hasWindow,
                                       const std::vector<DesktopEntry>& entries) const {
        if (!alive(pid)) return std::nullopt;
        RunningApp app;
        app.pid = pid;
        std::string procPath = "/proc/" + std::to_string(pid);
        app.executablePath = readLink(procPath + "/exe");
        std::string command = comm(pid);
        auto args = cmdline(pid);
        std::set<std::string> names;
        if (app.executablePath) names.insert(baseName(*app.executablePath));
        // A script's interpreter runs it: its first two arguments name the program.
        for (size_t i = 0; i < args.size() && i < 2; ++i) names.insert(baseName(args[i]));
        for (const auto& e : entries) {
            auto argv = parseExecLine(*e.exec, {e.name, "", e.path});
            std::string program = argv.ok() ? baseName(argv.value().front()) : std::string();
            std::string idTail = lower(e.id.substr(e.id.find_last_of('.') + 1));
            bool match = (!program.empty() && names.count(program) > 0) ||
                         (e.startupWMClass && lower(*e.startupWMClass) == lower(command)) ||
                         (!command.empty() && idTail == lower(command));
            if (!match) continue;
            app.bundleId = e.id;
            app.localizedName = e.name;
            app.bundlePath = e.path;
            break;
        }
        if (!app.localizedName && !command.empty()) app.localizedName = command;
        app.activationPolicy = hasWindow ? ActivationPolicy::regular : ActivationPolicy::prohibited;
        return app;
    }

    // The designed place folders as this desktop names them.
    std::string realPlace(const std::string& path) const {
        auto userDir = [&](const char* key, const char* fallback) {
            std::ifstream f(m_paths.configHome + "/user-dirs.dirs");
            std::string line;
            std::string prefix = std::string(key) + "=\"";
            while (std::getline(f, line)) {
                if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
                    continue;
                std::string v = line.substr(prefix.size(), line.size() - prefix.size() - 1);
                if (v.rfind("$HOME", 0) == 0) v = m_paths.home + v.substr(5);
                if (!v.empty() && v.front() == '/') return v;
            }
            return m_paths.home + "/" + fallback;
        };
        const std::string& h = m_paths.home;
        if (path == h + "/Downloads") return userDir("XDG_DOWNLOAD_DIR", "Downloads");
        if (path == h + "/Desktop") return userDir("XDG_DESKTOP_DIR", "Desktop");
        if (path == h + "/Documents") return userDir("XDG_DOCUMENTS_DIR", "Documents");
        if (path == h + "/.Trash") return m_paths.dataHome + "/Trash/files";
        if (path == "/Applications")
            return m_paths.dataDirs.empty() ? path : m_paths.dataDirs.back() + "/applications";
        return path;
    }

    // Starts an opener and gives its verdict: a failing exit within the report
    // time is a failure; one still running then has done its job.
    static PlatformStatus runOpener(const std::vector<std::string>& argv) {
        auto child = startProgram(argv);
        if (!child.ok()) return child.error();
        auto status = child.value().waitForExit(std::chrono::milliseconds(openerReportTimeoutMs));
        if (status && *status != 0) {
            return PlatformError{argv.front() + " could not open " + argv.back() + " (exit status " +
                                 std::to_string(*status) + ")"};
        }
        return {};
    }

    XdgPaths m_paths;
    std::shared_ptr<WindowList> m_windows;
    std::shared_ptr<DesktopWindows> m_desktop;
    std::shared_ptr<MainThreadDispatcher> m_main;
    std::vector<std::string> m_languages;
};

}  // namespace

XdgPaths XdgPaths::fromEnvironment() {
    XdgPaths p;
    p.home = UserFolders::home();
    p.dataHome = UserFolders::dataHome();
    p.dataDirs = splitPaths(envOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
    p.configHome = UserFolders::configHome();
    p.configDirs = splitPaths(envOr("XDG_CONFIG_DIRS", "/etc/xdg"));
    return p;
}

std::shared_ptr<Workspace> makeXdgWorkspace(XdgPaths paths, std::shared_ptr<WindowList> windows,
                                            std::shared_ptr<DesktopWindows> desktop,
                                            std::shared_ptr<MainThreadDispatcher> mainThread) {
    return std::make_shared<XdgWorkspace>(std::move(paths), std::move(windows), std::move(desktop),
                                          std::move(mainThread));
}

}  // namespace taluvar::linux_backend
