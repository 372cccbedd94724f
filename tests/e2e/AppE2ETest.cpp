// Noravel as a user runs it: the real executable on the test's X display with
// a system tray, the stand-in brain installed as `make app` installs it, the
// Demo provider, and a request typed into the popover through XTest.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <xcb/xcb.h>

#include "backends/sim/ManualDispatcher.h"
#include "backends/x11/X11Platform.h"
#include "client/ax/AXNode.h"
#include "client/brain/BrainProcess.h"
#include "client/runtime/Spawn.h"
#include "core/wire/JSONValue.h"
#include "support/FreePort.h"
#include "support/TemporaryFolder.h"

#ifndef TALUVAR_AX_TREE
#error "TALUVAR_AX_TREE names the script that reads an application's accessibility tree"
#endif

#ifndef TALUVAR_NORAVEL
#error "TALUVAR_NORAVEL names the application's executable"
#endif

namespace taluvar::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string output(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    TemporaryFolder out("noravel-e2e-out");
    SpawnOptions options{SpawnOptions::Detach::ownProcessGroup, env, (out / "log").string()};
    auto child = spawnProgram(argv, options);
    if (!child.ok()) return {};
    (void)child.value().waitForExit(30s);
    return TemporaryFolder::read(out / "log");
}

// Processes whose command line holds the text, other than this one.
std::vector<pid_t> processesWith(const std::string& text) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = TemporaryFolder::read(entry.path() / "cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        pid_t pid = std::stoi(name);
        if (pid != ::getpid() && cmdline.find(text) != std::string::npos) found.push_back(pid);
    }
    return found;
}

class AppE2E : public ::testing::Test {
  protected:
    TemporaryFolder box{"noravel-app-e2e"};
    std::vector<std::string> env;
    int port = test::freePort();
    std::optional<SpawnedProcess> tray;
    std::optional<SpawnedProcess> app;
    Platform platform;
    // Where the tray lies on the screen.
    std::string trayEdge = "top";

    void SetUp() override {
        for (const char* folder : {"home", "config/Noravel", "data", "state", "cache"}) {
            fs::create_directories(box / folder);
        }
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME=",
                                     "XDG_CACHE_HOME=", "TALUVAR_PLATFORM="}) {
                replaced = replaced || entry.rfind(name, 0) == 0;
            }
            if (!replaced) env.push_back(entry);
        }
        env.push_back("HOME=" + (box / "home").string());
        env.push_back("XDG_CONFIG_HOME=" + (box / "config").string());
        env.push_back("XDG_DATA_HOME=" + (box / "data").string());
        env.push_back("XDG_STATE_HOME=" + (box / "state").string());
        env.push_back("XDG_CACHE_HOME=" + (box / "cache").string());

        // As `make app` installs it.
        std::string installed =
            output({"/usr/bin/python3", TALUVAR_SOURCE_DIR "/scripts/brain-install"}, env);
        ASSERT_TRUE(fs::exists(box / "data/Noravel/brain.json")) << installed;

        writeSettings({});

        ASSERT_TRUE(programExists("trayer"))
            << "the application test needs trayer (scripts/setup installs it)";
        auto started = spawnProgram({"trayer", "--edge", trayEdge, "--align", "right", "--widthtype",
                                     "request", "--height", "24", "--SetDockType", "true"},
                                    SpawnOptions{SpawnOptions::Detach::ownProcessGroup});
        ASSERT_TRUE(started.ok()) << started.error().message;
        tray = started.value();
        std::this_thread::sleep_for(700ms);

        platform = Platform::make(PlatformEnvironment::fromProcess(),
                                  {{"x11", x11Backend(std::make_shared<sim::ManualDispatcher>())}});
        ASSERT_FALSE(platform.unavailable) << platform.unavailable->message;
    }

    void TearDown() override {
        if (app && app->running()) {
            ::kill(-app->pid(), SIGKILL);
            (void)app->waitForExit(5s);
        }
        // A process the application started again lives in a session of its own.
        for (pid_t pid : processesWith(TALUVAR_NORAVEL)) ::kill(pid, SIGKILL);
        for (pid_t pid : processesWith("--port " + std::to_string(port))) ::kill(pid, SIGKILL);
        if (tray) {
            ::kill(-tray->pid(), SIGTERM);
            (void)tray->waitForExit(3s);
        }
    }

    [[nodiscard]] std::string log() const { return TemporaryFolder::read(box / "noravel.log"); }

    // The Demo provider on the stand-in brain, with the test's own settings on top.
    void writeSettings(const std::map<std::string, JSONValue>& extra) {
        std::map<std::string, JSONValue> all = {
            {"onboarded", JSONValue(true)},
            {"provider", JSONValue("Demo")},
            {"model", JSONValue("demo")},
            {"mode", JSONValue("dry-run")},
            {"brainURL", JSONValue("ws://127.0.0.1:" + std::to_string(port) + "/v1/session")},
        };
        for (const auto& [key, value] : extra) all.insert_or_assign(key, value);
        std::vector<JSONValue::Member> members(all.begin(), all.end());
        TemporaryFolder::write(box / "config/Noravel/settings.json", JSONValue::object(members).write());
    }

    void start() {
        SpawnOptions options{SpawnOptions::Detach::ownProcessGroup, env, (box / "noravel.log").string()};
        auto started = spawnProgram({TALUVAR_NORAVEL}, options);
        ASSERT_TRUE(started.ok()) << started.error().message;
        app = started.value();
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        auto child = spawnProgram(args, SpawnOptions{SpawnOptions::Detach::ownProcessGroup});
        ASSERT_TRUE(child.ok());
        EXPECT_EQ(child.value().waitForExit(10s), 0);
    }
    void clickAt(Point p) {
        xdotool({"mousemove", std::to_string(static_cast<int>(p.x)), std::to_string(static_cast<int>(p.y)),
                 "click", "1"});
    }

    // The application's windows on the accessibility bus.
    std::vector<AXNode> windows() {
        std::optional<AXNode> root = AXNode::application(*platform.accessibility, app->pid());
        return root ? root->allWindows() : std::vector<AXNode>{};
    }
    std::optional<AXNode> find(const std::function<bool(const AXNode&)>& match) {
        for (const AXNode& w : windows()) {
            if (auto n = w.first(2000, match)) return n;
        }
        return std::nullopt;
    }
    [[nodiscard]] static bool shows(const AXNode& n, const std::string& text) {
        for (const std::string& s : {n.title(), n.label(), n.value().value_or("")}) {
            if (s.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // The windows of a process, with their place on the screen.
    std::vector<std::pair<uint32_t, Rect>> windowsOf(pid_t pid, bool visibleOnly) {
        std::vector<std::string> search{"xdotool", "search"};
        if (visibleOnly) search.push_back("--onlyvisible");
        search.insert(search.end(), {"--pid", std::to_string(pid)});
        std::istringstream ids(output(search, env));
        std::vector<std::pair<uint32_t, Rect>> found;
        for (std::string id; std::getline(ids, id);) {
            if (id.empty()) continue;
            std::istringstream shell(output({"xdotool", "getwindowgeometry", "--shell", id}, env));
            std::map<std::string, int> g;
            for (std::string line; std::getline(shell, line);) {
                auto eq = line.find('=');
                if (eq == std::string::npos) continue;
                try {
                    g[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
                } catch (const std::exception&) {
                }
            }
            try {
                found.emplace_back(static_cast<uint32_t>(std::stoul(id)),
                                   Rect(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]));
            } catch (const std::exception&) {
            }
        }
        return found;
    }

    // The frames of the application's X windows; with visibleOnly, of those mapped.
    std::vector<Rect> appWindows(bool visibleOnly = false) {
        std::vector<Rect> frames;
        for (const auto& [id, frame] : windowsOf(app->pid(), visibleOnly)) frames.push_back(frame);
        return frames;
    }

    // The tray icon: the small window of ours the tray holds.
    std::optional<Rect> trayIcon() { return trayIconOf(app->pid()); }
    std::optional<Rect> trayIconOf(pid_t pid) {
        for (const auto& [id, frame] : windowsOf(pid, false)) {
            if (frame.size.width >= 16 && frame.size.width <= 32 && frame.size.height <= 32) return frame;
        }
        return std::nullopt;
    }

    // One showing node of the application as a screen reader reads it over
    // the accessibility bus.
    struct Seen {
        std::string role;
        std::string name;
        std::string states;  // f focused, s selected, a selectable
        Rect frame;
        [[nodiscard]] bool has(char state) const { return states.find(state) != std::string::npos; }
        [[nodiscard]] Point middle() const { return Point{frame.midX(), frame.midY()}; }
    };
    std::vector<Seen> seen() {
        std::istringstream lines(
            output({TALUVAR_BRAIN_PYTHON, TALUVAR_AX_TREE, std::to_string(app->pid())}, env));
        std::vector<Seen> out;
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream cut(line);
            for (std::string f; std::getline(cut, f, '\t');) fields.push_back(f);
            if (fields.size() != 4) continue;
            std::istringstream box(fields[3]);
            double x = 0, y = 0, w = 0, h = 0;
            box >> x >> y >> w >> h;
            out.push_back({fields[0], fields[1], fields[2], Rect(x, y, w, h)});
        }
        return out;
    }
    std::optional<Seen> seen(const std::string& role, const std::string& name) {
        for (Seen& n : seen()) {
            if (n.role == role && n.name == name) return n;
        }
        return std::nullopt;
    }
    // Waits for the node to show, and then for the check on it to hold.
    std::optional<Seen> waitFor(
        const std::string& role, const std::string& name,
        const std::function<bool(const Seen&)>& check = [](const Seen&) { return true; }) {
        std::optional<Seen> n;
        if (!eventually([&] { return (n = seen(role, name)) && check(*n); }, 10s)) return std::nullopt;
        return n;
    }
    // The control with a click at its vertical middle, where a user aims.
    void clickMiddleOf(const Seen& n) { clickAt(n.middle()); }

    std::string windowList() {
        std::ostringstream out;
        for (const auto& [id, frame] : windowsOf(app->pid(), true))
            out << "\n"
                << id << " " << frame.minX() << "," << frame.minY() << " " << frame.size.width << "x"
                << frame.size.height;
        return out.str();
    }

    // The popover panel while it is on the screen.
    std::optional<Rect> panelFrame() {
        for (const auto& [id, frame] : windowsOf(app->pid(), true)) {
            if (frame.size.width == 360) return frame;
        }
        return std::nullopt;
    }

    // The icon once the tray has put it in its place.
    Rect placedIcon() {
        std::optional<Rect> icon;
        EXPECT_TRUE(eventually([&] { return (icon = trayIcon()).has_value() && icon->minX() > 0; }, 10s))
            << log();
        std::this_thread::sleep_for(300ms);
        return trayIcon().value_or(Rect());
    }

    // Clicks the icon and waits for the panel and its request field.
    std::optional<Rect> openPanelFrom(const Rect& icon) {
        // Past the double-click time, so that the click is a click of its own.
        std::this_thread::sleep_for(600ms);
        clickAt(Point{icon.midX(), icon.midY()});
        if (!eventually([&] { return panelFrame().has_value(); }, 10s)) return std::nullopt;
        (void)eventually([&] { return find([](const AXNode& n) { return n.isText(); }).has_value(); }, 10s);
        // The panel re-lays itself once its content has measured.
        std::this_thread::sleep_for(400ms);
        return panelFrame();
    }

    void openPopover() {
        std::optional<Rect> icon;
        ASSERT_TRUE(eventually([&] { return (icon = trayIcon()).has_value() && icon->minX() > 0; }, 10s));
        std::this_thread::sleep_for(300ms);
        icon = trayIcon();
        clickAt(Point{icon->midX(), icon->midY()});
        ASSERT_TRUE(eventually([&] { return find([](const AXNode& n) { return n.isText(); }).has_value(); }))
            << "the popover's request field never showed:\n"
            << log();
    }

    // Starts the application and waits for its session with the brain.
    void launch() {
        fs::remove(box / "noravel.log");
        SpawnOptions options{SpawnOptions::Detach::ownProcessGroup, env, (box / "noravel.log").string()};
        auto started = spawnProgram({TALUVAR_NORAVEL}, options);
        ASSERT_TRUE(started.ok()) << started.error().message;
        app = started.value();
        ASSERT_TRUE(eventually([&] { return log().find("connected to brain") != std::string::npos; }))
            << "no session with the brain:\n"
            << log();
    }

    // Opens the popover, types the request into its field and sends it.
    void ask(const std::string& request) {
        ASSERT_NO_FATAL_FAILURE(openPopover());
        typeRequest(request);
    }
    // The same in the popover already open.
    void typeRequest(const std::string& request) {
        std::optional<AXNode> field = find([](const AXNode& n) { return n.isText(); });
        ASSERT_TRUE(field && field->frame());
        clickAt(Point{field->frame()->midX(), field->frame()->midY()});
        xdotool({"type", "--delay", "20", request});
        xdotool({"key", "Return"});
    }

    // Quits from the popover's footer and waits for the application to end.
    void quit() {
        openPopover();
        std::optional<AXNode> button =
            find([](const AXNode& n) { return n.isPressable() && n.title() == "Quit"; });
        ASSERT_TRUE(button && button->frame()) << "no Quit button in the popover";
        clickAt(Point{button->frame()->midX(), button->frame()->midY()});
        EXPECT_EQ(app->waitForExit(15s), 0) << log();
        EXPECT_TRUE(eventually([&] { return !BrainProcess::listening("127.0.0.1", port); }, 5s))
            << "the brain outlived the application";
    }

    [[nodiscard]] fs::path historyFile() const { return box / "data/Noravel/history.json"; }

    // The records of history.json, or none while it is missing or caught mid-write.
    [[nodiscard]] std::vector<JSONValue> historyTasks() const {
        try {
            JSONValue tasks = JSONValue::parse(TemporaryFolder::read(historyFile()));
            if (tasks.asArray()) return *tasks.asArray();
        } catch (const std::exception&) {
        }
        return {};
    }
};

[[nodiscard]] std::string textOf(const JSONValue& object, const char* key) {
    const JSONValue* value = object[key];
    return value && value->asString() ? *value->asString() : std::string();
}

// Symptom guarded against: the brain numbering its tasks afresh in each session
// and each launch, so a new task took the id of an earlier one and replaced its
// record in the history.
TEST_F(AppE2E, TasksOfEarlierSessionsAndRunsAreStillInTheHistoryFile) {
    const std::vector<std::string> requests = {"Find the biggest button", "Open the settings window",
                                               "Close the window"};
    auto askAndFinish = [&](const std::string& request, bool popoverOpen) {
        if (popoverOpen) {
            ASSERT_NO_FATAL_FAILURE(typeRequest(request));
        } else {
            ASSERT_NO_FATAL_FAILURE(ask(request));
        }
        ASSERT_TRUE(eventually([&] {
            std::vector<JSONValue> tasks = historyTasks();
            return !tasks.empty() && textOf(tasks.front(), "title") == request &&
                   textOf(tasks.front(), "state") == "done";
        })) << "history.json: "
            << TemporaryFolder::read(historyFile()) << "\n"
            << log();
    };
    auto sessions = [&] {
        const std::string text = log();
        size_t count = 0;
        for (size_t at = text.find("connected to brain"); at != std::string::npos;
             at = text.find("connected to brain", at + 1))
            ++count;
        return count;
    };

    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(askAndFinish(requests[0], false));
    // Another input mode: the session is made again (the Demo model still runs dry).
    ASSERT_NO_FATAL_FAILURE(openPopover());
    std::optional<AXNode> background =
        find([](const AXNode& n) { return n.isPressable() && shows(n, "Background"); });
    ASSERT_TRUE(background && background->frame()) << "no Background segment in the popover";
    clickAt(Point{background->frame()->midX(), background->frame()->midY()});
    ASSERT_TRUE(eventually([&] { return sessions() == 2; })) << log();
    // The popover is still open.
    ASSERT_NO_FATAL_FAILURE(askAndFinish(requests[1], true));
    ASSERT_NO_FATAL_FAILURE(quit());
    // The next launch starts a brain of its own.
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(askAndFinish(requests[2], false));
    ASSERT_NO_FATAL_FAILURE(quit());

    const std::vector<JSONValue> tasks = historyTasks();
    ASSERT_EQ(tasks.size(), 3u) << TemporaryFolder::read(historyFile());
    EXPECT_EQ(textOf(tasks[0], "title"), requests[2]);
    EXPECT_EQ(textOf(tasks[1], "title"), requests[1]);
    EXPECT_EQ(textOf(tasks[2], "title"), requests[0]);
    std::set<std::string> ids;
    for (const JSONValue& task : tasks) ids.insert(textOf(task, "id"));
    EXPECT_EQ(ids.size(), 3u);
    for (const JSONValue& task : tasks) {
        EXPECT_EQ(textOf(task, "state"), "done");
        ASSERT_TRUE(task["steps"] && task["steps"]->asArray());
        EXPECT_FALSE(task["steps"]->asArray()->empty()) << textOf(task, "title") << " lost its steps";
    }
}

// Symptoms guarded against: a request that never reaches the brain from the
// popover, a finished task missing from the popover or the history file, and
// a brain left running after Noravel has quit.
TEST_F(AppE2E, ARequestTypedIntoThePopoverRunsTheDemoTaskAndQuittingStopsTheBrain) {
    SpawnOptions options{SpawnOptions::Detach::ownProcessGroup, env, (box / "noravel.log").string()};
    auto started = spawnProgram({TALUVAR_NORAVEL}, options);
    ASSERT_TRUE(started.ok()) << started.error().message;
    app = started.value();
    ASSERT_TRUE(eventually([&] { return log().find("connected to brain") != std::string::npos; }))
        << "no session with the brain:\n"
        << log();
    const std::string brainArgument = "--port " + std::to_string(port);
    EXPECT_EQ(processesWith(brainArgument).size(), 1u);

    openPopover();
    std::optional<AXNode> field = find([](const AXNode& n) { return n.isText(); });
    ASSERT_TRUE(field && field->frame());
    clickAt(Point{field->frame()->midX(), field->frame()->midY()});
    const std::string request = "Find the biggest button";
    xdotool({"type", "--delay", "20", request});
    xdotool({"key", "Return"});

    // The brain's task, finished, in the history file.
    const fs::path history = box / "data/Noravel/history.json";
    std::optional<JSONValue> task;
    auto finishedTask = [&]() -> std::optional<JSONValue> {
        try {
            JSONValue tasks = JSONValue::parse(TemporaryFolder::read(history));
            if (!tasks.asArray() || tasks.asArray()->empty()) return std::nullopt;
            const JSONValue& first = tasks.asArray()->front();
            const JSONValue* state = first["state"];
            if (!state || state->asString() != "done") return std::nullopt;
            return first;
        } catch (const std::exception&) {
            return std::nullopt;  // not written yet, or caught mid-write
        }
    };
    ASSERT_TRUE(eventually([&] { return (task = finishedTask()).has_value(); }))
        << "history.json: " << TemporaryFolder::read(history) << "\n"
        << log();
    auto text = [&](const char* key) { return (*task)[key] ? (*task)[key]->asString() : std::nullopt; };
    EXPECT_EQ(text("title"), request);
    EXPECT_EQ(text("mode"), "dry-run");
    ASSERT_TRUE((*task)["steps"] && (*task)["steps"]->asArray());
    EXPECT_FALSE((*task)["steps"]->asArray()->empty());

    // The panel closed when the request went; opened again, it lists the task.
    openPopover();
    EXPECT_TRUE(eventually([&] {
        return find([&](const AXNode& n) { return shows(n, request); }).has_value();
    })) << "the task is not in the popover";

    // Quitting from the popover's footer stops the brain this run started.
    std::optional<AXNode> quit = find([](const AXNode& n) { return n.isPressable() && n.title() == "Quit"; });
    ASSERT_TRUE(quit && quit->frame()) << "no Quit button in the popover";
    clickAt(Point{quit->frame()->midX(), quit->frame()->midY()});
    EXPECT_EQ(app->waitForExit(15s), 0) << log();
    EXPECT_TRUE(eventually([&] { return processesWith(brainArgument).empty(); }, 5s));
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", port));
}

// Symptoms guarded against: controls at the top of a window that swallow the
// user's click, because something of the window's own lies over them where
// the window manager's title bar already is.
TEST_F(AppE2E, AClickAtTheMiddleOfTheFirstRunLanguageButtonOpensTheLanguageList) {
    TemporaryFolder::write(box / "config/Noravel/settings.json",
                           JSONValue::object({{"onboarded", JSONValue(false)}}).write());
    start();
    std::optional<Seen> language = waitFor("push button", "UI language");
    ASSERT_TRUE(language) << "no language button in the first-run window:\n" << log();
    clickMiddleOf(*language);
    // The list opens as a popup under the button (popups are not on the bus).
    auto listUnderButton = [&] {
        for (const Rect& r : appWindows(true)) {
            if (r.minX() == language->frame.minX() && r.minY() == language->frame.maxY() && r.height() > 100)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(eventually(listUnderButton, 5s))
        << "the click at the button's middle did not open the list of languages";
}

TEST_F(AppE2E, ClicksAtTheMiddleOfTheSettingsSidebarAndTheHistorySearchReachThem) {
    start();
    openPopover();
    std::optional<Seen> link = waitFor("push button", "Settings");
    ASSERT_TRUE(link);
    clickMiddleOf(*link);
    std::optional<Seen> voice = waitFor("list item", "Voice");
    ASSERT_TRUE(voice) << "the settings window never showed its panes:\n" << log();
    clickMiddleOf(*voice);
    ASSERT_TRUE(waitFor("list item", "Voice", [](const Seen& n) { return n.has('s'); }));
    // The first row lies at the very top of the window.
    std::optional<Seen> general = seen("list item", "General");
    ASSERT_TRUE(general);
    clickMiddleOf(*general);
    EXPECT_TRUE(waitFor("list item", "General", [](const Seen& n) { return n.has('s'); }))
        << "the click at the middle of the General row did not pick it";

    openPopover();
    link = waitFor("push button", "History");
    ASSERT_TRUE(link);
    clickMiddleOf(*link);
    std::optional<Seen> search = waitFor("text", "Search tasks");
    ASSERT_TRUE(search) << "the history window never showed:\n" << log();
    ASSERT_FALSE(search->has('f'));
    clickMiddleOf(*search);
    EXPECT_TRUE(waitFor("text", "Search tasks", [](const Seen& n) { return n.has('f'); }))
        << "the click at the middle of the search field did not reach it";
}

// Symptom guarded against: panes a screen reader cannot reach, because the
// sidebar is drawn as one picture with no rows in the accessibility tree.
TEST_F(AppE2E, TheSettingsPanesAreSelectableListItemsThatFollowTheShownPane) {
    start();
    openPopover();
    std::optional<Seen> link = waitFor("push button", "Settings");
    ASSERT_TRUE(link);
    clickMiddleOf(*link);
    ASSERT_TRUE(waitFor("list item", "About")) << "the settings window never listed its panes:\n" << log();

    // The sidebar's rows: the settings window lies left of the popover's items.
    auto rows = [&] {
        std::vector<Seen> out;
        for (const Seen& n : seen()) {
            if (n.role == "list item" && n.frame.minX() < 500) out.push_back(n);
        }
        return out;
    };
    std::vector<std::string> names;
    std::vector<std::string> selected;
    for (const Seen& row : rows()) {
        names.push_back(row.name);
        EXPECT_TRUE(row.has('a')) << row.name << " is not selectable";
        EXPECT_GT(row.frame.width(), 100) << row.name;
        if (row.has('s')) selected.push_back(row.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"General", "Voice", "Models", "Safety", "Shortcuts", "Privacy",
                                               "About"}));
    EXPECT_EQ(selected, std::vector<std::string>{"General"});

    // Picked through the accessibility bus, as a screen reader picks a row.
    std::optional<AXNode> privacy =
        find([](const AXNode& n) { return n.role() == "AXCell" && n.title() == "Privacy"; });
    ASSERT_TRUE(privacy);
    ASSERT_TRUE(privacy->perform("AXPress"));
    EXPECT_TRUE(waitFor("check box", "Let the model see Noravel")) << "the Privacy pane did not show";
    EXPECT_TRUE(waitFor("list item", "Privacy", [](const Seen& n) { return n.has('s'); }));
    EXPECT_TRUE(waitFor("list item", "General", [](const Seen& n) { return !n.has('s'); }));

    // And with the pointer.
    std::optional<Seen> models = seen("list item", "Models");
    ASSERT_TRUE(models);
    clickMiddleOf(*models);
    EXPECT_TRUE(waitFor("list item", "Models", [](const Seen& n) { return n.has('s'); }));
    EXPECT_TRUE(waitFor("list item", "Privacy", [](const Seen& n) { return !n.has('s'); }));
}

// Symptom guarded against: after a request sent from the popover, the tray
// icon opening the panel at the screen's left edge instead of under it.
TEST_F(AppE2E, AfterASentRequestTheIconOpensThePanelUnderItEveryTime) {
    start();
    ASSERT_TRUE(eventually([&] { return log().find("connected to brain") != std::string::npos; })) << log();
    const Rect icon = placedIcon();
    ASSERT_GT(icon.size.width, 0);
    ASSERT_TRUE(openPanelFrom(icon).has_value()) << log();
    std::optional<AXNode> field = find([](const AXNode& n) { return n.isText(); });
    ASSERT_TRUE(field && field->frame());
    clickAt(Point{field->frame()->midX(), field->frame()->midY()});
    xdotool({"type", "--delay", "20", "Find the biggest button"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(eventually([&] { return !panelFrame().has_value(); }, 10s)) << "the panel stayed open";

    for (int opening = 1; opening <= 4; ++opening) {
        std::optional<Rect> panel = openPanelFrom(icon);
        ASSERT_TRUE(panel.has_value()) << "opening " << opening << windowList();
        EXPECT_LE(panel->minX(), icon.midX()) << "opening " << opening << ": panel at x " << panel->minX();
        EXPECT_GE(panel->maxX(), icon.midX()) << "opening " << opening << ": panel at x " << panel->minX();
        EXPECT_GE(panel->minY(), icon.maxY()) << "opening " << opening;
        EXPECT_LE(panel->minY(), icon.maxY() + 12) << "opening " << opening;
        clickAt(Point{icon.midX(), icon.midY()});
        ASSERT_TRUE(eventually([&] { return !panelFrame().has_value(); }, 10s)) << "opening " << opening;
    }
}

class AppBottomTrayE2E : public AppE2E {
  protected:
    AppBottomTrayE2E() { trayEdge = "bottom"; }
};

// Symptom guarded against: with the tray at the bottom of the screen, a
// panel that opens under the icon, off the screen, or away from the icon.
TEST_F(AppBottomTrayE2E, TheIconOpensThePanelAboveIt) {
    start();
    const Rect icon = placedIcon();
    ASSERT_GT(icon.minY(), 400) << "the tray is not at the bottom";
    for (int opening = 1; opening <= 3; ++opening) {
        std::optional<Rect> panel = openPanelFrom(icon);
        ASSERT_TRUE(panel.has_value()) << "opening " << opening << windowList() << "\n" << log();
        EXPECT_LE(panel->minX(), icon.midX()) << "opening " << opening << ": panel at x " << panel->minX();
        EXPECT_GE(panel->maxX(), icon.midX()) << "opening " << opening << ": panel at x " << panel->minX();
        EXPECT_LE(panel->maxY(), icon.minY()) << "opening " << opening;
        EXPECT_GE(panel->maxY(), icon.minY() - 12) << "opening " << opening;
        EXPECT_GE(panel->minY(), 0) << "opening " << opening;
        clickAt(Point{icon.midX(), icon.midY()});
        ASSERT_TRUE(eventually([&] { return !panelFrame().has_value(); }, 10s)) << "opening " << opening;
    }
}

// The sizes in a window's _NET_WM_ICON, each with whether it has opaque pixels.
std::map<int, bool> iconSizes(uint32_t window) {
    std::map<int, bool> sizes;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return sizes;
    }
    const char name[] = "_NET_WM_ICON";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1u << 22), nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const size_t count = static_cast<size_t>(xcb_get_property_value_length(reply)) / 4;
            for (size_t at = 0; at + 2 <= count;) {
                const size_t w = data[at], h = data[at + 1];
                if (w == 0 || at + 2 + w * h > count) break;
                bool opaque = false;
                for (size_t i = 0; i < w * h && !opaque; ++i) opaque = (data[at + 2 + i] >> 24) > 200;
                if (w == h) sizes[static_cast<int>(w)] = opaque;
                at += 2 + w * h;
            }
        }
        std::free(reply);
    }
    std::free(atom);
    xcb_disconnect(c);
    return sizes;
}

// Symptom guarded against: windows and task bars showing a generic icon for Noravel.
TEST_F(AppE2E, TheWindowsCarryTheApplicationsIconAtTheSizesWindowManagersAskFor) {
    start();
    const Rect icon = placedIcon();
    ASSERT_TRUE(openPanelFrom(icon).has_value()) << log();
    std::optional<uint32_t> panel;
    for (const auto& [id, frame] : windowsOf(app->pid(), true)) {
        if (frame.size.width == 360) panel = id;
    }
    ASSERT_TRUE(panel.has_value());
    const std::map<int, bool> sizes = iconSizes(*panel);
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        ASSERT_TRUE(sizes.count(side)) << "no " << side << " x " << side << " icon";
        EXPECT_TRUE(sizes.at(side)) << "the " << side << " x " << side << " icon is empty";
    }
}

// A passive grab of Ctrl+Shift+Space on the root, by this test; false when another client holds it.
std::optional<bool> grabCtrlShiftSpace() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    std::optional<xcb_keycode_t> space;
    const uint8_t first = setup->min_keycode;
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
    if (map) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int k = 0; k < count && !space; ++k) {
            if (syms[k * map->keysyms_per_keycode] == 0x20) space = static_cast<xcb_keycode_t>(first + k);
        }
        std::free(map);
    }
    std::optional<bool> granted;
    if (space) {
        const uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, root, mods, *space, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        granted = error == nullptr;
        std::free(error);
        if (*granted) xcb_request_check(c, xcb_ungrab_key_checked(c, *space, root, mods));
    }
    xcb_disconnect(c);
    return granted;
}

// Whether a process exists and has not ended, without reaping it.
bool alive(pid_t pid) {
    const std::string stat = TemporaryFolder::read(fs::path("/proc") / std::to_string(pid) / "stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// A process of the application's executable that the given process's main thread started.
std::optional<pid_t> childRunOf(pid_t parent) {
    const std::string task = std::to_string(parent);
    std::istringstream children(TemporaryFolder::read(fs::path("/proc") / task / "task" / task / "children"));
    for (pid_t child = 0; children >> child;) {
        std::error_code error;
        const fs::path exe = fs::read_symlink(fs::path("/proc") / std::to_string(child) / "exe", error);
        if (exe == fs::path(TALUVAR_NORAVEL)) return child;
    }
    return std::nullopt;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Symptom guarded against: a relaunch whose new process starts while the
// old one still holds the talk key, says the shortcut is used by another
// application, and is left without a talk key.
TEST_F(AppE2E, ARelaunchFromALanguageChangeKeepsTheCombinationTalkKey) {
    writeSettings({{"talkKey", JSONValue("ctrl-shift-space")}, {"reopenToSettings", JSONValue(true)}});
    start();
    ASSERT_TRUE(eventually([&] { return log().find("connected to brain") != std::string::npos; })) << log();
    ASSERT_EQ(grabCtrlShiftSpace(), false) << "the first run does not hold its talk key:\n" << log();

    // The settings window opens at its General pane; the next language relaunches.
    auto shown = [](const AXNode& n) { return n.frame() && n.frame()->size.width > 0; };
    std::optional<AXNode> label, picker;
    ASSERT_TRUE(eventually([&] {
        label = find([&](const AXNode& n) { return n.title() == "UI language" && shown(n); });
        if (!label) return false;
        const double row = label->frame()->midY();
        picker = find([&](const AXNode& n) {
            return n.role() == "AXComboBox" && shown(n) && std::abs(n.frame()->midY() - row) < 4;
        });
        return picker.has_value();
    })) << "no language picker in the settings window";
    clickAt(Point{picker->frame()->midX(), picker->frame()->midY()});
    std::this_thread::sleep_for(500ms);
    xdotool({"key", "Down", "Return"});

    // The moment the old run has a new one under way, it is held still a
    // while, as a slow end on a busy desktop would hold it: whatever it has
    // not let go of by then, it keeps a while longer.
    const pid_t first = app->pid();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::optional<pid_t> underWay;
    while (!underWay && std::chrono::steady_clock::now() < deadline && alive(first)) {
        underWay = childRunOf(first);
        if (!underWay) std::this_thread::sleep_for(200us);
    }
    if (underWay && ::kill(first, SIGSTOP) == 0) {
        (void)eventually([&] { return occurrences(log(), "connected to brain") >= 2; }, 3s);
        ::kill(first, SIGCONT);
    }
    EXPECT_EQ(app->waitForExit(20s), 0) << log();
    std::vector<pid_t> again;
    ASSERT_TRUE(eventually([&] {
        again = processesWith(TALUVAR_NORAVEL);
        again.erase(std::remove(again.begin(), again.end(), first), again.end());
        return !again.empty() && occurrences(log(), "connected to brain") >= 2;
    })) << "no second run connected:\n"
        << log();
    ASSERT_TRUE(eventually([&] { return trayIconOf(again.front()).has_value(); }, 10s));
    EXPECT_EQ(grabCtrlShiftSpace(), false) << "the new run does not hold its talk key:\n" << log();
}

}  // namespace
}  // namespace taluvar::test
