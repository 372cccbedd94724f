#include "backends/linux/XdgWorkspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "backends/linux/UrlText.h"
#include "client/runtime/Spawn.h"

namespace taluvar::linux_backend {

namespace {

// Owning references to GLib objects and strings.
struct ObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
using AppInfoRef = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;
using GenericAppRef = std::unique_ptr<GAppInfo, ObjectUnref>;

struct AppListFree {
    void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using AppList = std::unique_ptr<GList, AppListFree>;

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

std::string withoutDesktopSuffix(std::string id) {
    if (id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0) id.resize(id.size() - 8);
    return id;
}

std::string str(const char* s) {
    return s ? std::string(s) : std::string();
}

bool isDir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

// One loaded entry: GIO has already applied TryExec, the Exec program's
// presence and the user's language to it.
struct Entry {
    AppInfoRef info;
    std::string path;
    std::string id;  // the file name without ".desktop"

    [[nodiscard]] GAppInfo* app() const { return G_APP_INFO(info.get()); }
    [[nodiscard]] std::string name() const { return str(g_app_info_get_name(app())); }
};

// An application entry at this path; absent for other entry types, hidden
// entries and entries whose program is not installed.
std::optional<Entry> loadEntry(const std::string& path) {
    if (!isFile(path)) return std::nullopt;
    AppInfoRef info(g_desktop_app_info_new_from_filename(path.c_str()));
    if (!info || g_desktop_app_info_get_is_hidden(info.get())) return std::nullopt;
    if (!g_app_info_get_commandline(G_APP_INFO(info.get()))) return std::nullopt;
    return Entry{std::move(info), path, withoutDesktopSuffix(baseName(path))};
}

std::optional<Entry> fromAppInfo(GAppInfo* app) {
    if (!app || !G_IS_DESKTOP_APP_INFO(app)) return std::nullopt;
    auto* desktop = G_DESKTOP_APP_INFO(app);
    const char* file = g_desktop_app_info_get_filename(desktop);
    if (!file) return std::nullopt;
    g_object_ref(app);
    return Entry{AppInfoRef(desktop), file, withoutDesktopSuffix(str(g_app_info_get_id(app)))};
}

// The user's data folder first, then the system's, as GLib reads them.
std::vector<std::string> dataFolders() {
    std::vector<std::string> out{str(g_get_user_data_dir())};
    for (const gchar* const* d = g_get_system_data_dirs(); d && *d; ++d) {
        std::string dir = *d;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!dir.empty() && dir.front() == '/' && std::find(out.begin(), out.end(), dir) == out.end())
            out.push_back(dir);
    }
    return out;
}

// Runs in the launched program before it starts: nothing of this process's
// signal state or session carries over.
void childSetup(gpointer) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    setsid();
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
    XdgWorkspace(std::shared_ptr<WindowList> windows, std::shared_ptr<DesktopWindows> desktop,
                 std::shared_ptr<MainThreadDispatcher> mainThread)
        : m_windows(std::move(windows)), m_desktop(std::move(desktop)), m_main(std::move(mainThread)) {}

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

    WorkspaceObserver observeActivations(std::function<void(const RunningApp&)> onActivate) override {
        return observe(Observers::Kind::activation, std::move(onActivate));
    }
    WorkspaceObserver observeLaunches(std::function<void(const RunningApp&)> onLaunch) override {
        return observe(Observers::Kind::launch, std::move(onLaunch));
    }
    void removeObserver(WorkspaceObserver observer) override {
        std::lock_guard lock(m_observers->lock);
        m_observers->callbacks.erase(observer);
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
        LaunchReport report = launchNow(appPath);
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
        for (const auto& e : entries.value()) out.push_back({e.path, "desktop", e.id, e.name()});
        return out;
    }

    std::optional<AppInfo> appInfo(const std::string& appPath) override {
        auto entry = loadEntry(appPath);
        if (!entry) return std::nullopt;
        // An entry kept out of the menus is the closest thing to a menu-bar-only application.
        bool quiet = !g_app_info_should_show(entry->app());
        return AppInfo{{"LSUIElement", quiet}, {"LSBackgroundOnly", false}};
    }

    std::optional<std::string> appPathForBundleId(const std::string& bundleId) override {
        auto e = findEntry(bundleId);
        if (!e) return std::nullopt;
        return e->path;
    }

    std::optional<std::string> defaultHandler(const std::string& scheme) override {
        if (scheme.empty()) return std::nullopt;
        GenericAppRef app(g_app_info_get_default_for_uri_scheme(lower(scheme).c_str()));
        auto e = fromAppInfo(app.get());
        if (!e) return std::nullopt;
        return e->path;
    }

    std::vector<std::string> handlers(const std::string& scheme) override {
        std::vector<std::string> out;
        if (scheme.empty()) return out;
        std::string mime = "x-scheme-handler/" + lower(scheme);
        AppList all(g_app_info_get_all_for_type(mime.c_str()));
        for (GList* l = all.get(); l; l = l->next) {
            auto e = fromAppInfo(static_cast<GAppInfo*>(l->data));
            if (e && std::find(out.begin(), out.end(), e->path) == out.end()) out.push_back(e->path);
        }
        return out;
    }

    std::optional<std::string> fileManagerBundleId() override {
        GenericAppRef app(g_app_info_get_default_for_type("inode/directory", FALSE));
        auto e = fromAppInfo(app.get());
        if (!e) return std::nullopt;
        return e->id;
    }

    std::optional<std::string> settingsBundleId() override {
        for (const auto& app : settingsApps) {
            if (findEntry(app.entryId)) return std::string(app.entryId);
        }
        return std::nullopt;
    }

    std::string homeDirectory() override { return str(g_get_home_dir()); }
    bool isDirectory(const std::string& path) override { return isDir(path); }

  private:
    LaunchReport launchNow(const std::string& appPath) {
        LaunchReport report;
        auto entry = loadEntry(appPath);
        if (!entry) {
            report.error =
                PlatformError{"the entry " + appPath + " is not an application that can start here"};
            return report;
        }
        if (g_desktop_app_info_get_boolean(entry->info.get(), G_KEY_FILE_DESKTOP_KEY_TERMINAL)) {
            report.error = PlatformError{"the entry " + appPath + " must run in a terminal"};
            return report;
        }
        int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        GPid pid = 0;
        GError* error = nullptr;
        // No addresses: the entry's own command line runs, with its field codes
        // for files and addresses left empty.
        gboolean ok = g_desktop_app_info_launch_uris_as_manager_with_fds(
            entry->info.get(), nullptr, nullptr, G_SPAWN_SEARCH_PATH, childSetup, nullptr,
            [](GDesktopAppInfo*, GPid child, gpointer data) { *static_cast<GPid*>(data) = child; }, &pid,
            devNull, -1, -1, &error);
        if (devNull >= 0) close(devNull);
        if (!ok || pid <= 0) {
            std::string why = error ? str(error->message) : std::string("no process was started");
            if (error) g_error_free(error);
            report.error = PlatformError{"could not launch " + appPath + ": " + why};
            return report;
        }
        RunningApp app;
        app.pid = pid;
        app.bundleId = entry->id;
        app.localizedName = entry->name();
        app.bundlePath = entry->path;
        report.app = app;
        return report;
    }

    // The application entries directly in a folder, by file name.
    PlatformResult<std::vector<Entry>> entriesIn(const std::string& folder) const {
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
        std::vector<Entry> out;
        for (const auto& name : names) {
            if (auto e = loadEntry(folder + "/" + name)) out.push_back(std::move(*e));
        }
        return out;
    }

    // Every application GIO knows, an id in an earlier folder hiding later ones.
    static std::vector<Entry> allEntries() {
        std::vector<Entry> out;
        AppList all(g_app_info_get_all());
        for (GList* l = all.get(); l; l = l->next) {
            auto e = fromAppInfo(static_cast<GAppInfo*>(l->data));
            if (e && g_app_info_get_commandline(e->app())) out.push_back(std::move(*e));
        }
        return out;
    }

    // The entry with this id: the first data folder holding the file decides,
    // so a user's hidden copy removes the system's entry.
    static std::optional<Entry> findEntry(const std::string& id) {
        if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
        for (const auto& dir : dataFolders()) {
            std::string path = dir + "/applications/" + id + ".desktop";
            if (isFile(path)) return loadEntry(path);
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

    static std::optional<RunningApp> describe(int32_t pid, bool hasWindow,
                                              const std::vector<Entry>& entries) {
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
            std::string program = baseName(str(g_app_info_get_executable(e.app())));
            std::string wmClass = lower(str(g_desktop_app_info_get_startup_wm_class(e.info.get())));
            std::string idTail = lower(e.id.substr(e.id.find_last_of('.') + 1));
            bool match = (!program.empty() && names.count(program) > 0) ||
                         (!wmClass.empty() && wmClass == lower(command)) ||
                         (!command.empty() && idTail == lower(command));
            if (!match) continue;
            app.bundleId = e.id;
            app.localizedName = e.name();
            app.bundlePath = e.path;
            break;
        }
        if (!app.localizedName && !command.empty()) app.localizedName = command;
        app.activationPolicy = hasWindow ? ActivationPolicy::regular : ActivationPolicy::prohibited;
        return app;
    }

    // The designed place folders as this desktop names them (user-dirs.dirs).
    static std::string realPlace(const std::string& path) {
        const std::string home = str(g_get_home_dir());
        auto userDir = [&](GUserDirectory which, const char* fallback) {
            const char* dir = g_get_user_special_dir(which);
            return dir && *dir == '/' ? std::string(dir) : home + "/" + fallback;
        };
        if (path == home + "/Downloads") return userDir(G_USER_DIRECTORY_DOWNLOAD, "Downloads");
        if (path == home + "/Desktop") return userDir(G_USER_DIRECTORY_DESKTOP, "Desktop");
        if (path == home + "/Documents") return userDir(G_USER_DIRECTORY_DOCUMENTS, "Documents");
        if (path == home + "/.Trash") return str(g_get_user_data_dir()) + "/Trash/files";
        if (path == "/Applications") {
            auto folders = dataFolders();
            return folders.size() < 2 ? path : folders.back() + "/applications";
        }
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

    // The observers, shared with the window manager's watcher thread, which
    // is started once for all of them.
    struct Observers {
        enum class Kind { activation, launch };
        std::mutex lock;
        std::map<WorkspaceObserver, std::pair<Kind, std::function<void(const RunningApp&)>>> callbacks;
        WorkspaceObserver next = 1;
        bool watching = false;
    };

    WorkspaceObserver observe(Observers::Kind kind, std::function<void(const RunningApp&)> callback) {
        if (!m_desktop || !callback) return 0;
        bool start = false;
        WorkspaceObserver id = 0;
        {
            std::lock_guard lock(m_observers->lock);
            id = m_observers->next++;
            m_observers->callbacks[id] = {kind, std::move(callback)};
            start = !std::exchange(m_observers->watching, true);
        }
        if (start) {
            m_desktop->watchActiveWindow([this](int32_t pid) { deliver(Observers::Kind::activation, pid); });
            m_desktop->watchNewWindows([this](int32_t pid) { deliver(Observers::Kind::launch, pid); });
        }
        return id;
    }

    // On the watcher's thread; the callbacks run on the main thread, each only while still observing.
    void deliver(Observers::Kind kind, int32_t pid) {
        auto app = runningApp(pid);
        if (!app) return;
        std::weak_ptr<MainThreadDispatcher> main = m_main;
        auto m = main.lock();
        if (!m) return;
        m->post([observers = m_observers, kind, app = *app] {
            std::vector<WorkspaceObserver> ids;
            {
                std::lock_guard lock(observers->lock);
                for (const auto& [id, entry] : observers->callbacks)
                    if (entry.first == kind) ids.push_back(id);
            }
            for (WorkspaceObserver id : ids) {
                std::function<void(const RunningApp&)> callback;
                {
                    std::lock_guard lock(observers->lock);
                    auto it = observers->callbacks.find(id);
                    if (it == observers->callbacks.end()) continue;
                    callback = it->second.second;
                }
                callback(app);
            }
        });
    }

    std::shared_ptr<WindowList> m_windows;
    std::shared_ptr<DesktopWindows> m_desktop;
    std::shared_ptr<MainThreadDispatcher> m_main;
    std::shared_ptr<Observers> m_observers = std::make_shared<Observers>();
};

}  // namespace

std::shared_ptr<Workspace> makeXdgWorkspace(std::shared_ptr<WindowList> windows,
                                            std::shared_ptr<DesktopWindows> desktop,
                                            std::shared_ptr<MainThreadDispatcher> mainThread) {
    return std::make_shared<XdgWorkspace>(std::move(windows), std::move(desktop), std::move(mainThread));
}

}  // namespace taluvar::linux_backend
