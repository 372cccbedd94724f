#include "backends/sim/SimWorkspace.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimWorkspace final : public Workspace {
  public:
    explicit SimWorkspace(StatePtr s) : m_s(std::move(s)) {}

    std::vector<RunningApp> runningApps() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->apps;
    }
    std::optional<RunningApp> runningApp(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        return find(pid);
    }
    std::optional<RunningApp> frontmostApp() override {
        std::lock_guard lock(m_s->mutex);
        if (!m_s->frontmost) return std::nullopt;
        return find(*m_s->frontmost);
    }
    WorkspaceObserver observeActivations(std::function<void(const RunningApp&)> onActivate) override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("observeActivations");
        if (!onActivate) return 0;
        const uint64_t id = m_s->nextObserver++;
        m_s->activationObservers[id] = std::move(onActivate);
        return id;
    }
    WorkspaceObserver observeLaunches(std::function<void(const RunningApp&)> onLaunch) override {
        std::lock_guard lock(m_s->mutex);
        if (!onLaunch) return 0;
        const uint64_t id = m_s->nextObserver++;
        m_s->launchObservers[id] = std::move(onLaunch);
        return id;
    }
    void removeObserver(WorkspaceObserver observer) override {
        std::lock_guard lock(m_s->mutex);
        m_s->activationObservers.erase(observer);
        m_s->launchObservers.erase(observer);
    }
    PlatformStatus activate(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("activate", pidText(pid))) return *e;
        if (!find(pid)) return PlatformError{"no running application with process id " + pidText(pid)};
        m_s->frontmost = pid;
        return {};
    }
    bool terminate(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        if (m_s->record("terminate", pidText(pid))) return false;
        return find(pid).has_value() && m_s->refusesTerminate.count(pid) == 0;
    }
    PlatformStatus openURL(const std::string& url) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("openURL", url)) return *e;
        return {};
    }
    PlatformStatus openFolder(const std::string& path) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("openFolder", path)) return *e;
        return {};
    }
    PlatformStatus openSettingsPane(const std::string& paneId) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("openSettingsPane", paneId)) return *e;
        return {};
    }
    void launch(const std::string& appPath, std::function<void(LaunchReport)> done) override {
        LaunchReport report;
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("launch", appPath)) {
                report.error = *e;
            } else if (auto it = m_s->launchReports.find(appPath); it != m_s->launchReports.end()) {
                report = it->second;
                if (report.app) {
                    m_s->processes[report.app->pid] = {};
                    m_s->apps.push_back(*report.app);
                }
            }
        }
        if (done) done(std::move(report));
    }
    std::vector<AppFolder> applicationFolders() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->folders;
    }
    PlatformResult<std::vector<InstalledAppEntry>> listFolder(const std::string& path) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("listFolder", path)) return *e;
        auto it = m_s->folderEntries.find(path);
        if (it == m_s->folderEntries.end()) return PlatformError{"cannot list folder " + path};
        return it->second;
    }
    std::optional<AppInfo> appInfo(const std::string& appPath) override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("appInfo", appPath);
        auto it = m_s->appInfos.find(appPath);
        if (it == m_s->appInfos.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> appPathForBundleId(const std::string& bundleId) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->bundleIds.find(bundleId);
        if (it == m_s->bundleIds.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> defaultHandler(const std::string& scheme) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->defaultHandlers.find(scheme);
        if (it == m_s->defaultHandlers.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> handlers(const std::string& scheme) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->handlers.find(scheme);
        if (it == m_s->handlers.end()) return {};
        return it->second;
    }
    std::optional<std::string> fileManagerBundleId() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->fileManagerBundleId;
    }
    std::optional<std::string> settingsBundleId() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->settingsBundleId;
    }
    std::string homeDirectory() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->home;
    }
    bool isDirectory(const std::string& path) override {
        std::lock_guard lock(m_s->mutex);
        return m_s->directories.count(path) > 0;
    }

  private:
    std::optional<RunningApp> find(int32_t pid) const {
        for (const auto& a : m_s->apps) {
            if (a.pid == pid) return a;
        }
        return std::nullopt;
    }
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<Workspace> makeSimWorkspace(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimWorkspace>(std::move(state));
}

}  // namespace taluvar::sim
