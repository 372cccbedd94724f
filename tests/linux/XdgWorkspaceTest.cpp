#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backends/linux/XdgWorkspace.h"
#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/SimDesktop.h"
#include "client/act/Executor.h"
#include "client/act/WorkspaceActions.h"
#include "client/apps/Apps.h"
#include "client/input/RecordingPoster.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TestApp.h"

namespace taluvar::linux_backend {
namespace {

namespace fs = std::filesystem;
using test::eventually;

class RecordingDesktopWindows final : public DesktopWindows {
  public:
    std::optional<int32_t> active;
    std::vector<std::string> calls;
    std::function<void(int32_t)> watcher;
    std::optional<int32_t> activeWindowPid() override { return active; }
    PlatformStatus activate(int32_t pid) override {
        calls.push_back("activate " + std::to_string(pid));
        return {};
    }
    PlatformStatus close(int32_t pid) override {
        calls.push_back("close " + std::to_string(pid));
        return {};
    }
    void watchActiveWindow(std::function<void(int32_t)> onChange) override { watcher = std::move(onChange); }
    void watchNewWindows(std::function<void(int32_t)> onNew) override { newWindows = std::move(onNew); }
    std::function<void(int32_t)> newWindows;
};

void writeFile(const fs::path& p, const std::string& text, bool executable = false) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    if (executable) chmod(p.c_str(), 0755);
}

// Temporary XDG folders with a few entries, and stub programs first on PATH
// that record their arguments one per line. GLib reads the XDG folders once
// per process, so each test runs in a process of its own (as ctest runs them).
class XdgWorkspaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bin = root / "bin";
        for (const char* name : {"xdg-open", "gnome-control-center"}) {
            writeFile(bin / name,
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                          (root / name).string() + ".log\"\nexit ${STUB_EXIT:-0}\n",
                      true);
        }
        writeFile(bin / "stub-app",
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (root / "stub-app.log").string() +
                      "\"\nwhile true; do sleep 1; done\n",
                  true);
        // GIO lists only entries whose program is installed.
        for (const char* name : {"other", "quiet", "gone", "browser", "files", "mailer", "x"})
            writeFile(bin / name, "#!/bin/sh\n", true);
        const char* path = std::getenv("PATH");
        env.set("PATH", bin.string() + ":" + (path ? path : ""));
        env.set("STUB_EXIT", std::nullopt);

        home = (root / "home").string();
        fs::create_directories(home);
        env.set("HOME", home);
        env.set("XDG_DATA_HOME", (root / "data").string());
        env.set("XDG_DATA_DIRS", (root / "sys").string());
        env.set("XDG_CONFIG_HOME", (root / "config").string());
        env.set("XDG_CONFIG_DIRS", (root / "etc").string());
        env.set("XDG_CURRENT_DESKTOP", "Noraveltest");
        env.set("LANGUAGE", "de");
        // The content types come from the system's MIME database.
        fs::create_directories(root / "sys");
        fs::create_directory_symlink("/usr/share/mime", root / "sys/mime");

        writeFile(
            root / "data/applications/stub.desktop",
            "[Desktop Entry]\nType=Application\nName=Stub Editor\nExec=stub-app --flag %U\nIcon=stub\n");
        writeFile(root / "sys/applications/stub.desktop",
                  "[Desktop Entry]\nType=Application\nName=Hidden By User Copy\nExec=other\n");
        writeFile(root / "sys/applications/quiet.desktop",
                  "[Desktop Entry]\nType=Application\nName=Quiet\nExec=quiet\nNoDisplay=true\n");
        writeFile(root / "sys/applications/gone.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nHidden=true\n");
        writeFile(root / "sys/applications/missing.desktop",
                  "[Desktop Entry]\nType=Application\nName=Missing\nExec=x\nTryExec=no-such-program-here\n");
        writeFile(root / "sys/applications/uninstalled.desktop",
                  "[Desktop Entry]\nType=Application\nName=Uninstalled\nExec=no-such-program-here\n");
        writeFile(root / "sys/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=x\n");
        writeFile(root / "sys/applications/org.gnome.Settings.desktop",
                  "[Desktop Entry]\nType=Application\nName=Settings\nExec=gnome-control-center\n"
                  "MimeType=x-scheme-handler/settings;\n");
        writeFile(root / "sys/applications/browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\n"
                  "MimeType=x-scheme-handler/https;x-scheme-handler/http;\n");
        writeFile(root / "sys/applications/files.desktop",
                  "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\nName[fr]=Fichiers\n"
                  "Exec=files %F\nMimeType=inode/directory;\n");
        writeFile(root / "sys/applications/mailer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Mailer\nExec=mailer %u\n"
                  "MimeType=x-scheme-handler/mailto;\nOnlyShowIn=Elsewhere;\n");
        // What update-desktop-database writes for the entries above.
        writeFile(
            root / "sys/applications/mimeinfo.cache",
            "[MIME Cache]\nx-scheme-handler/https=browser.desktop;\nx-scheme-handler/http=browser.desktop;\n"
            "x-scheme-handler/settings=org.gnome.Settings.desktop;\ninode/directory=files.desktop;\n"
            "x-scheme-handler/mailto=mailer.desktop;\n");
        writeFile(root / "config/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/https=nowhere.desktop;"
                  "browser.desktop\n");

        desktop = sim::SimDesktop::create();
        windows = std::make_shared<RecordingDesktopWindows>();
        main = std::make_shared<sim::ManualDispatcher>();
        workspace = makeXdgWorkspace(desktop->platform().windows, windows, main);
    }

    std::vector<std::string> logLines(const char* name) {
        std::vector<std::string> out;
        std::ifstream f(root / (std::string(name) + ".log"));
        std::string line;
        while (std::getline(f, line)) out.push_back(line);
        return out;
    }

    test::TemporaryFolder folder{"noravel-xdg."};
    const fs::path root = folder.path();
    fs::path bin;
    test::ScopedEnvironment env;
    std::string home;
    std::shared_ptr<sim::SimDesktop> desktop;
    std::shared_ptr<RecordingDesktopWindows> windows;
    std::shared_ptr<sim::ManualDispatcher> main;
    std::shared_ptr<Workspace> workspace;
};

TEST_F(XdgWorkspaceTest, ListsInstalledEntriesFolderByFolder) {
    auto folders = workspace->applicationFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].path, (root / "data/applications").string());
    EXPECT_EQ(folders[1].path, (root / "sys/applications").string());

    auto sys = workspace->listFolder(folders[1].path);
    ASSERT_TRUE(sys.ok());
    std::vector<std::string> ids;
    for (const auto& e : sys.value()) {
        EXPECT_EQ(e.extension, "desktop");
        ids.push_back(e.baseName);
    }
    // Hidden entries, links and entries whose program (TryExec or Exec) is
    // missing are not applications.
    EXPECT_EQ(
        ids, (std::vector<std::string>{"browser", "files", "mailer", "org.gnome.Settings", "quiet", "stub"}));
    EXPECT_FALSE(workspace->listFolder((root / "nowhere").string()).ok());

    // Names in the user's language (LANGUAGE=de).
    EXPECT_EQ(sys.value()[1].displayName, "Dateien");

    auto user = workspace->listFolder(folders[0].path).value();
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].displayName, "Stub Editor");
    EXPECT_EQ(workspace->appPathForBundleId("stub"), (root / "data/applications/stub.desktop").string());
    EXPECT_FALSE(workspace->appPathForBundleId("../sys/applications/stub"));

    // Kept out of the menus: by NoDisplay, or by showing only in another desktop.
    for (const char* name : {"quiet", "mailer"}) {
        auto quiet =
            workspace->appInfo((root / "sys/applications" / (std::string(name) + ".desktop")).string());
        ASSERT_TRUE(quiet) << name;
        EXPECT_EQ(quiet->at("LSUIElement"), AppInfoValue(true)) << name;
    }
    EXPECT_FALSE(workspace->appInfo((root / "sys/applications/gone.desktop").string()));
    EXPECT_FALSE(workspace->appPathForBundleId("gone"));
    EXPECT_EQ(workspace->appInfo((root / "data/applications/stub.desktop").string())->at("LSUIElement"),
              AppInfoValue(false));
}

TEST_F(XdgWorkspaceTest, DefaultHandlersFollowMimeappsThenEntries) {
    EXPECT_EQ(workspace->defaultHandler("https"), (root / "sys/applications/browser.desktop").string());
    EXPECT_EQ(workspace->defaultHandler("HTTP"), (root / "sys/applications/browser.desktop").string());
    EXPECT_FALSE(workspace->defaultHandler("ftp"));
    EXPECT_TRUE(workspace->handlers("ftp").empty());
    EXPECT_EQ(workspace->handlers("https"),
              std::vector<std::string>{(root / "sys/applications/browser.desktop").string()});
    EXPECT_EQ(workspace->fileManagerBundleId(), "files");
    EXPECT_EQ(workspace->settingsBundleId(), "org.gnome.Settings");
}

TEST_F(XdgWorkspaceTest, TheCurrentDesktopsOwnDefaultsComeFirst) {
    writeFile(
        root / "config/noraveltest-mimeapps.list",
        "[Default Applications]\nx-scheme-handler/https=files.desktop\ninode/directory=browser.desktop\n");
    // The system's list for this desktop, for what the user's lists leave open.
    writeFile(root / "etc/noraveltest-mimeapps.list",
              "[Default Applications]\nx-scheme-handler/mailto=browser.desktop\n");
    EXPECT_EQ(workspace->defaultHandler("https"), (root / "sys/applications/files.desktop").string());
    EXPECT_EQ(workspace->fileManagerBundleId(), "browser");
    EXPECT_EQ(workspace->defaultHandler("mailto"), (root / "sys/applications/browser.desktop").string());
}

TEST_F(XdgWorkspaceTest, OpensAddressesThroughXdgOpenAsOneArgument) {
    EXPECT_TRUE(workspace->openURL("https://example.com/a b;$(touch x)").ok());
    EXPECT_EQ(logLines("xdg-open"), std::vector<std::string>{"https://example.com/a%20b;$(touch%20x)"});
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
    // Not an address: never handed to the opener, where it could read as an option.
    EXPECT_FALSE(workspace->openURL("--help").ok());
    EXPECT_EQ(logLines("xdg-open").size(), 1u);

    env.set("STUB_EXIT", "4");
    auto failed = workspace->openURL("https://example.com");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "xdg-open could not open https://example.com (exit status 4)");
}

TEST_F(XdgWorkspaceTest, OpensFoldersAndTheDesktopsOwnPlaceNames) {
    fs::create_directories(home + "/Téléchargements");
    writeFile(root / "config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    EXPECT_TRUE(workspace->openFolder(home + "/Downloads").ok());
    fs::create_directories(home + "/Documents");
    EXPECT_TRUE(workspace->openFolder(home + "/Documents").ok());
    EXPECT_EQ(logLines("xdg-open"), (std::vector<std::string>{"file://" + home + "/T%C3%A9l%C3%A9chargements",
                                                              "file://" + home + "/Documents"}));
    EXPECT_FALSE(workspace->openFolder(home + "/Nothing").ok());
    EXPECT_FALSE(workspace->openFolder("relative/path").ok());
}

TEST_F(XdgWorkspaceTest, OpensSettingsPanelsFromTheFixedTableOnly) {
    EXPECT_TRUE(workspace->openSettingsPane("com.apple.BluetoothSettings").ok());
    EXPECT_EQ(logLines("gnome-control-center"), std::vector<std::string>{"bluetooth"});
    auto unknown = workspace->openSettingsPane("--exec=evil");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message, "no settings application with a panel for --exec=evil is installed");
    EXPECT_EQ(logLines("gnome-control-center").size(), 1u);

    fs::remove(root / "sys/applications/org.gnome.Settings.desktop");
    EXPECT_FALSE(workspace->openSettingsPane("com.apple.BluetoothSettings").ok());
    EXPECT_FALSE(workspace->settingsBundleId());
}

std::string statusField(int32_t pid, const std::string& key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind(key + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", key.size() + 1));
    }
    return {};
}

TEST_F(XdgWorkspaceTest, LaunchesAnEntryByItsExecLineAndMatchesItsWindow) {
    // A launched program must not inherit what this process blocks or ignores.
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    auto oldTerm = signal(SIGTERM, SIG_IGN);
    std::mutex m;
    std::optional<LaunchReport> report;
    workspace->launch((root / "data/applications/stub.desktop").string(), [&](LaunchReport r) {
        std::lock_guard lock(m);
        report = std::move(r);
    });
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(m);
        return report.has_value();
    }));
    ASSERT_FALSE(report->error) << report->error->message;
    ASSERT_TRUE(report->app);
    int32_t pid = report->app->pid;
    EXPECT_EQ(report->app->localizedName, "Stub Editor");
    ASSERT_TRUE(eventually([&] { return fs::exists(root / "stub-app.log"); }));
    EXPECT_EQ(logLines("stub-app"), std::vector<std::string>{"--flag"});
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    signal(SIGTERM, oldTerm);
    EXPECT_EQ(statusField(pid, "SigBlk"), "0000000000000000");
    EXPECT_EQ(statusField(pid, "SigIgn"), "0000000000000000");
    EXPECT_EQ(getsid(pid), pid);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0"), "/dev/null");

    // Once it owns a window it is a running application matched to its entry.
    EXPECT_TRUE(workspace->runningApps().empty());
    WindowInfo w;
    w.number = 7;
    w.ownerPid = pid;
    w.layer = 0;
    w.bounds = Rect(0, 0, 10, 10);
    desktop->addWindowFront(w);
    auto apps = workspace->runningApps();
    ASSERT_TRUE(eventually([&] {
        apps = workspace->runningApps();
        return apps.size() == 1 && apps[0].bundleId == "stub";
    }));
    EXPECT_EQ(apps[0].localizedName, "Stub Editor");
    EXPECT_EQ(apps[0].bundlePath, (root / "data/applications/stub.desktop").string());
    EXPECT_EQ(apps[0].activationPolicy, ActivationPolicy::regular);

    windows->active = pid;
    EXPECT_EQ(workspace->frontmostApp()->pid, pid);
    std::vector<int32_t> seen;
    (void)workspace->observeActivations([&](const RunningApp& a) { seen.push_back(a.pid); });
    windows->watcher(pid);
    EXPECT_TRUE(seen.empty());  // delivered on the main thread
    main->runPending();
    EXPECT_EQ(seen, std::vector<int32_t>{pid});

    // Every observer hears of it until removed, launches apart from activations.
    std::vector<std::string> heard;
    WorkspaceObserver second = workspace->observeActivations(
        [&](const RunningApp& a) { heard.push_back("front " + std::to_string(a.pid)); });
    WorkspaceObserver launches = workspace->observeLaunches(
        [&](const RunningApp& a) { heard.push_back("launch " + std::to_string(a.pid)); });
    ASSERT_TRUE(windows->newWindows);
    windows->newWindows(pid);
    windows->watcher(pid);
    main->runPending();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"launch " + std::to_string(pid), "front " + std::to_string(pid)}));
    workspace->removeObserver(second);
    workspace->removeObserver(launches);
    workspace->removeObserver(launches);
    windows->newWindows(pid);
    windows->watcher(pid);
    main->runPending();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(seen, (std::vector<int32_t>{pid, pid, pid}));

    EXPECT_TRUE(workspace->activate(pid).ok());
    EXPECT_TRUE(workspace->terminate(pid));
    EXPECT_EQ(windows->calls,
              (std::vector<std::string>{"activate " + std::to_string(pid), "close " + std::to_string(pid)}));
    kill(pid, SIGKILL);
    EXPECT_TRUE(eventually([&] { return !workspace->runningApp(pid); }));
}

TEST_F(XdgWorkspaceTest, ALaunchThatCannotStartReportsAnError) {
    writeFile(root / "data/applications/broken.desktop",
              "[Desktop Entry]\nType=Application\nName=Broken\nExec=\"unterminated\n");
    std::mutex m;
    std::optional<LaunchReport> report;
    workspace->launch((root / "data/applications/broken.desktop").string(), [&](LaunchReport r) {
        std::lock_guard lock(m);
        report = std::move(r);
    });
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(m);
        return report.has_value();
    }));
    ASSERT_TRUE(report->error);
    EXPECT_EQ(report->error->message, "the entry " + (root / "data/applications/broken.desktop").string() +
                                          " is not an application that can start here");
}

TEST_F(XdgWorkspaceTest, TheExecutorOpensThroughTheOpenersWithBrainTextAsOneEncodedArgument) {
    SessionClock clock;
    Executor exec(InputMode::drive, std::nullopt, std::make_shared<RecordingPoster>(), clock);
    auto apps = std::make_shared<Apps>(*workspace, *desktop->platform().windows, 1000);
    WorkspaceActions actions(exec, apps, workspace);
    fs::create_directories(home + "/My Projects");

    for (const char* target : {"https://example.com/a b;$(id)", "Example.ORG/x'y", "~/My Projects"}) {
        auto out = actions.openTarget(target, {});
        EXPECT_TRUE(out.ok) << target << ": " << out.error.value_or("");
    }
    EXPECT_EQ(logLines("xdg-open"),
              (std::vector<std::string>{"https://example.com/a%20b;$(id)", "https://example.org/x'y",
                                        "file://" + home + "/My%20Projects"}));
    auto pane = actions.openTarget("bluetooth", {});
    EXPECT_EQ(pane.observed.at("place"), "x-apple.systempreferences:com.apple.BluetoothSettings");
    EXPECT_EQ(logLines("gnome-control-center"), std::vector<std::string>{"bluetooth"});

    // The entry's own Exec line runs; the target never becomes part of it.
    auto launched = actions.openTarget("Stub Editor", {});
    ASSERT_TRUE(launched.ok) << launched.error.value_or("");
    EXPECT_EQ(rawValue(launched.via), "workspace-open");
    EXPECT_EQ(launched.observed.at("app"), "Stub Editor");
    ASSERT_TRUE(exec.lastPID());
    EXPECT_TRUE(eventually([&] { return logLines("stub-app") == std::vector<std::string>{"--flag"}; }));
    ::kill(*exec.lastPID(), SIGKILL);

    // Installed, and with no window it is not running.
    auto quit = actions.quitTarget("Stub Editor", {});
    EXPECT_EQ(rawValue(quit.via), "already-closed");
    EXPECT_EQ(quit.observed.at("app"), "stub");
}

}  // namespace
}  // namespace taluvar::linux_backend
