#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/act/BackgroundExecutor.h"
#include "client/act/Executor.h"
#include "client/act/WorkspaceActions.h"
#include "client/apps/Apps.h"
#include "client/input/RecordingPoster.h"

namespace taluvar {
namespace {

// The simulated workspace, except that launches never report until told to.
class SilentLaunches final : public Workspace {
  public:
    explicit SilentLaunches(std::shared_ptr<Workspace> inner) : m(std::move(inner)) {}
    std::vector<RunningApp> runningApps() override { return m->runningApps(); }
    std::optional<RunningApp> runningApp(int32_t pid) override { return m->runningApp(pid); }
    std::optional<RunningApp> frontmostApp() override { return m->frontmostApp(); }
    WorkspaceObserver observeActivations(std::function<void(const RunningApp&)> f) override {
        return m->observeActivations(f);
    }
    WorkspaceObserver observeLaunches(std::function<void(const RunningApp&)> f) override {
        return m->observeLaunches(f);
    }
    void removeObserver(WorkspaceObserver o) override { m->removeObserver(o); }
    PlatformStatus activate(int32_t pid) override { return m->activate(pid); }
    bool terminate(int32_t pid) override { return m->terminate(pid); }
    PlatformStatus openURL(const std::string& url) override { return m->openURL(url); }
    PlatformStatus openFolder(const std::string& path) override { return m->openFolder(path); }
    PlatformStatus openSettingsPane(const std::string& id) override { return m->openSettingsPane(id); }
    void launch(const std::string&, std::function<void(LaunchReport)> done) override {
        held = std::move(done);
    }
    std::vector<AppFolder> applicationFolders() override { return m->applicationFolders(); }
    PlatformResult<std::vector<InstalledAppEntry>> listFolder(const std::string& p) override {
        return m->listFolder(p);
    }
    std::optional<AppInfo> appInfo(const std::string& p) override { return m->appInfo(p); }
    std::optional<std::string> appPathForBundleId(const std::string& id) override {
        return m->appPathForBundleId(id);
    }
    std::optional<std::string> defaultHandler(const std::string& s) override { return m->defaultHandler(s); }
    std::vector<std::string> handlers(const std::string& s) override { return m->handlers(s); }
    std::optional<std::string> fileManagerBundleId() override { return m->fileManagerBundleId(); }
    std::optional<std::string> settingsBundleId() override { return m->settingsBundleId(); }
    std::string homeDirectory() override { return m->homeDirectory(); }
    bool isDirectory(const std::string& path) override { return m->isDirectory(path); }

    std::shared_ptr<Workspace> m;
    std::function<void(LaunchReport)> held;
};

struct Opening : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    SessionClock clock;
    std::shared_ptr<RecordingPoster> poster = std::make_shared<RecordingPoster>();
    std::shared_ptr<Apps> apps = std::make_shared<Apps>(*p.workspace, *p.windows, 1000);
    std::unique_ptr<Executor> exec;
    std::unique_ptr<WorkspaceActions> actions;

    void SetUp() override {
        desktop->setCurrentPid(1000);
        desktop->setHomeDirectory("/home/ann");
        desktop->addDirectory("/home/ann/Projects");
        desktop->addDirectory("/srv/My Files");
        desktop->addRunningApp(
            {1000, "org.noravel.Noravel", "Noravel", "/usr/bin/noravel", "/a/noravel.desktop"});
        desktop->addRunningApp({20, "org.example.jot", "Jot", "/usr/bin/jot", "/a/jot.desktop"});
        desktop->addRunningApp(
            {21, "org.gnome.Nautilus", "Files", "/usr/bin/nautilus", "/a/nautilus.desktop"});
        desktop->addRunningApp({22, "org.example.tray", "Tray Clock", "/usr/bin/trayclock", "/a/tray.desktop",
                                ActivationPolicy::accessory});
        desktop->addRunningApp({23, std::nullopt, std::nullopt, "/usr/bin/stubborn", std::nullopt});
        desktop->setFileManagerBundleId("org.gnome.Nautilus");
        desktop->addAppFolder({"/usr/share/applications", true});
        desktop->addInstalledApp("/usr/share/applications",
                                 {"/usr/share/applications/org.example.Writer.desktop", "desktop",
                                  "org.example.Writer", "Writer"});
        desktop->addInstalledApp("/usr/share/applications", {"/usr/share/applications/todo.sh.desktop",
                                                             "desktop", "todo.sh", "todo.sh"});
        make(InputMode::drive, std::nullopt);
    }

    void make(InputMode mode, std::optional<std::string> target, std::shared_ptr<Workspace> ws = nullptr) {
        exec = std::make_unique<Executor>(mode, std::move(target), poster, clock);
        exec->setOwnPID(1000);
        actions = std::make_unique<WorkspaceActions>(*exec, apps, ws ? ws : p.workspace);
    }

    ExecOutcome open(const std::string& target) { return actions->openTarget(target, {}); }
    ExecOutcome quit(const std::string& target) { return actions->quitTarget(target, {}); }
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const auto& c : desktop->calls()) {
            if (c.rfind("open", 0) == 0 || c.rfind("launch", 0) == 0 || c.rfind("activate", 0) == 0 ||
                c.rfind("terminate", 0) == 0)
                out.push_back(c);
        }
        return out;
    }
};

TEST_F(Opening, ABoundSessionNeverLeavesItsApplication) {
    make(InputMode::drive, "Jot");
    for (const auto& out : {open("https://example.com"), open("Writer"), quit("Jot"), quit("Writer")}) {
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, "off_target_window: restricted to Jot");
        EXPECT_EQ(rawValue(out.via), "none");
        EXPECT_FALSE(out.postedAt);
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(Opening, WebAddressesOpenAsWrittenWithWhatFallsOutsideUrlSyntaxEncoded) {
    struct Case {
        std::string target;
        std::optional<std::string> opened;  // absent: invalid
    };
    const Case cases[] = {
        {"https://example.com/Path?Q=1", "https://example.com/Path?Q=1"},
        {"HTTPS://Example.COM/A", "HTTPS://Example.COM/A"},
        {"http://example.com/a b\"c<d>", "http://example.com/a%20b%22c%3Cd%3E"},
        {"https://example.com/%41%zz", "https://example.com/%41%25zz"},
        {"https://example.com/caf\u00e9#x#y", "https://example.com/caf%C3%A9#x%23y"},
        {"https://[::1]:8080/[x]", "https://[::1]:8080/%5Bx%5D"},
        {"https://user@host.example:443", "https://user@host.example:443"},
        {"https://", std::nullopt},
        {"https:///path", std::nullopt},
        {"https://host:port/", std::nullopt},
        {"https://[::1/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        desktop->clearLogs();
        auto out = open(c.target);
        if (!c.opened) {
            EXPECT_EQ(out.error, "invalid_url: " + c.target);
            EXPECT_EQ(rawValue(out.via), "none");
            EXPECT_FALSE(out.postedAt);
            EXPECT_TRUE(calls().empty());
            continue;
        }
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(rawValue(out.via), "workspace-open");
        EXPECT_EQ(out.observed, (std::map<std::string, std::string>{{"url", c.target}}));
        EXPECT_TRUE(out.postedAt);
        EXPECT_EQ(calls(), (std::vector<std::string>{"openURL " + *c.opened}));
    }
    desktop->failCall("openURL", PlatformError{"xdg-open failed"});
    auto out = open("https://example.com");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "open_url_failed");
    EXPECT_EQ(rawValue(out.via), "workspace-open");
    EXPECT_TRUE(out.postedAt);
}

TEST_F(Opening, PlacesOpenFoldersAndSettingsPanes) {
    struct Case {
        std::string target;
        std::string call;
        std::string place;
    };
    auto downloads = AppVocabulary::place("downloads");
    ASSERT_TRUE(downloads);
    const Case cases[] = {
        {"T\u00e9l\u00e9chargements", "openFolder " + downloads->target, downloads->url},
        {"wifi", "openSettingsPane com.apple.wifi-settings-extension",
         "x-apple.systempreferences:com.apple.wifi-settings-extension"},
        {"  ~/Projects ", "openFolder /home/ann/Projects", "file:///home/ann/Projects"},
        {"/srv/My Files", "openFolder /srv/My Files", "file:///srv/My%20Files"},
        {"X-Apple.SystemPreferences:com.apple.preference.security?Privacy_Camera",
         "openSettingsPane com.apple.preference.security?Privacy_Camera",
         "X-Apple.SystemPreferences:com.apple.preference.security?Privacy_Camera"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        desktop->clearLogs();
        auto out = open(c.target);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(rawValue(out.via), "workspace-open");
        EXPECT_EQ(out.observed, (std::map<std::string, std::string>{{"place", c.place}}));
        EXPECT_EQ(calls(), std::vector<std::string>{c.call});
    }
    desktop->failCall("openSettingsPane", PlatformError{"no settings application"});
    auto out = open("bluetooth");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "open_failed: bluetooth");
    EXPECT_EQ(rawValue(out.via), "workspace-open");
    EXPECT_TRUE(out.postedAt);

    // A file, or nothing, is no place: it falls through to the applications.
    for (const char* notPlace : {"~/notes.txt", "/nowhere"}) {
        out = open(notPlace);
        EXPECT_EQ(out.error, std::string("app_not_found: ") + notPlace);
    }
}

TEST_F(Opening, BareDomainsBecomeHttpsAddressesUnlessAnApplicationHasThatName) {
    struct Case {
        std::string target;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {"example.com", "https://example.com"},
        {" WWW.Example.CO.UK/Some/Path ", "https://www.example.co.uk/some/path"},
        {"my-site.io/a\"b", "https://my-site.io/a%22b"},
        {"example.c0m", std::nullopt},
        {"exa mple.com", std::nullopt},
        {"example.com/a b", std::nullopt},
        {"example", std::nullopt},
        {"..com", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(actions->bareDomainURL(c.target), c.url);
    }
    auto out = open("Example.com");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.observed.at("url"), "https://example.com");
    EXPECT_EQ(calls(), (std::vector<std::string>{"openURL https://example.com"}));
    // An installed application named exactly like a domain is launched instead.
    EXPECT_FALSE(actions->bareDomainURL("todo.sh"));
    desktop->clearLogs();
    out = open("todo.sh");
    EXPECT_EQ(rawValue(out.via), "workspace-open");
    EXPECT_EQ(out.observed.at("app"), "todo.sh");
    EXPECT_EQ(calls(), (std::vector<std::string>{"launch /usr/share/applications/todo.sh.desktop"}));
}

TEST_F(Opening, ARunningApplicationIsActivatedNotLaunchedAgain) {
    desktop->failCall("activate", PlatformError{"the window manager said no"});
    auto out = open("jot");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(rawValue(out.via), "workspace-activate");
    EXPECT_EQ(out.observed, (std::map<std::string, std::string>{{"app", "Jot"}}));
    EXPECT_EQ(exec->lastPID(), 20);
    EXPECT_EQ(calls(), (std::vector<std::string>{"activate 20"}));
}

TEST_F(Opening, LaunchingReportsTheApplicationItsErrorOrNothingInTime) {
    const std::string writer = "/usr/share/applications/org.example.Writer.desktop";
    RunningApp started{40, "org.example.Writer", "Writer Pro", "/usr/bin/writer", writer};
    desktop->setLaunchReport(writer, {started, std::nullopt});
    auto out = open("Writer");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(rawValue(out.via), "workspace-open");
    EXPECT_EQ(out.observed, (std::map<std::string, std::string>{{"app", "Writer Pro"}}));
    EXPECT_EQ(exec->lastPID(), 40);

    exec->setLastPID(std::nullopt);
    desktop->quitApp(40);
    desktop->setLaunchReport(writer, {std::nullopt, PlatformError{"the entry has no Exec line"}});
    out = open("Writer");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "open_failed: the entry has no Exec line");
    EXPECT_EQ(rawValue(out.via), "none");
    EXPECT_FALSE(exec->lastPID());

    out = open("Nonexistent Thing");
    EXPECT_EQ(out.error, "app_not_found: Nonexistent Thing");
    EXPECT_EQ(rawValue(out.via), "none");
    EXPECT_FALSE(out.postedAt);
}

TEST_F(Opening, ALaunchWithoutAReportInTimeCountsAsASuccess) {
    auto silent = std::make_shared<SilentLaunches>(p.workspace);
    make(InputMode::drive, std::nullopt, silent);
    EXPECT_EQ(actions->launchWait(), std::chrono::milliseconds(4000));
    actions->setLaunchWait(std::chrono::milliseconds(0));
    auto out = open("Writer");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(rawValue(out.via), "workspace-open");
    EXPECT_EQ(out.observed.at("app"), "org.example.Writer");  // the entry's file name
    ASSERT_TRUE(silent->held);
    // The late report changes nothing.
    silent->held({RunningApp{41, std::nullopt, std::string("Late")}, std::nullopt});
    EXPECT_FALSE(exec->lastPID());
}

TEST_F(Opening, QuitAsksPolitelyAndRefusesWhatMustStay) {
    struct Case {
        std::string target;
        bool ok;
        std::optional<std::string> error;
        std::string via;
        std::string app;
    };
    desktop->setTerminateAccepted(23, false);
    const Case cases[] = {
        {"Jot", true, std::nullopt, "workspace-quit", "Jot"},
        {"Writer", true, std::nullopt, "already-closed", "org.example.Writer"},
        {"Noravel", false, "quit_failed: cannot quit Noravel", "none", ""},
        {"files", false, "quit_failed: cannot quit Files", "none", ""},
        {"Tray Clock", false, "quit_failed: cannot quit Tray Clock", "none", ""},
        {"stubborn", false, "quit_failed: stubborn", "workspace-quit", "stubborn"},
        {"Nothing", false, "app_not_found: Nothing", "none", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto out = quit(c.target);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(rawValue(out.via), c.via);
        EXPECT_EQ(out.postedAt.has_value(), c.via != "none");
        if (c.app.empty()) {
            EXPECT_TRUE(out.observed.empty());
        } else {
            EXPECT_EQ(out.observed, (std::map<std::string, std::string>{{"app", c.app}}));
        }
    }
    EXPECT_EQ(calls(), (std::vector<std::string>{"terminate 20", "terminate 23"}));
    EXPECT_FALSE(exec->lastPID());
}

TEST_F(Opening, TheExecutorOpensAndQuitsInDriveAndBackgroundAndOnlyRecordsInDryRun) {
    for (InputMode mode : {InputMode::drive, InputMode::background, InputMode::dryRun}) {
        desktop->clearLogs();
        exec = std::make_unique<Executor>(mode, std::nullopt, poster, clock);
        exec->setOwnPID(1000);
        (void)attachDesktop(*exec, {apps, p.workspace, p.accessibility, {}});
        auto opened = exec->execute(Command::Open{"example.org"}, std::nullopt);
        auto quitted = exec->execute(Command::Quit{"Jot"}, std::nullopt);
        if (mode == InputMode::dryRun) {
            EXPECT_EQ(rawValue(opened.via), "dry-run");
            EXPECT_EQ(rawValue(quitted.via), "dry-run");
            EXPECT_TRUE(calls().empty());
        } else {
            EXPECT_EQ(rawValue(opened.via), "workspace-open");
            EXPECT_EQ(rawValue(quitted.via), "workspace-quit");
            EXPECT_EQ(calls(), (std::vector<std::string>{"openURL https://example.org", "terminate 20"}));
        }
    }
    EXPECT_TRUE(poster->log().empty());
}

}  // namespace
}  // namespace taluvar
