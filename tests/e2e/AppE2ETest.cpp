// Noravel as a user runs it: the real executable on the test's X display with
// a system tray, the stand-in brain installed as `make app` installs it, the
// Demo provider, and a request typed into the popover through XTest.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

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

        JSONValue settings = JSONValue::object({
            {"onboarded", JSONValue(true)},
            {"provider", JSONValue("Demo")},
            {"model", JSONValue("demo")},
            {"mode", JSONValue("dry-run")},
            {"brainURL", JSONValue("ws://127.0.0.1:" + std::to_string(port) + "/v1/session")},
        });
        TemporaryFolder::write(box / "config/Noravel/settings.json", settings.write());

        ASSERT_TRUE(programExists("trayer"))
            << "the application test needs trayer (scripts/setup installs it)";
        auto started = spawnProgram({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                     "--height", "24", "--SetDockType", "true"},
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
        for (pid_t pid : processesWith("--port " + std::to_string(port))) ::kill(pid, SIGKILL);
        if (tray) {
            ::kill(-tray->pid(), SIGTERM);
            (void)tray->waitForExit(3s);
        }
    }

    [[nodiscard]] std::string log() const { return TemporaryFolder::read(box / "noravel.log"); }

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

    // The frames of the application's X windows; with visibleOnly, of those mapped.
    std::vector<Rect> appWindows(bool visibleOnly = false) {
        std::vector<std::string> search{"xdotool", "search"};
        if (visibleOnly) search.push_back("--onlyvisible");
        search.insert(search.end(), {"--pid", std::to_string(app->pid())});
        std::istringstream ids(output(search, env));
        std::vector<Rect> frames;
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
            frames.push_back(Rect(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]));
        }
        return frames;
    }

    // The tray icon: the small window of ours the tray holds at the top.
    std::optional<Rect> trayIcon() {
        for (const Rect& r : appWindows()) {
            if (r.width() > 0 && r.width() <= 32 && r.height() <= 32 && r.minY() < 24) return r;
        }
        return std::nullopt;
    }

    void start() {
        SpawnOptions options{SpawnOptions::Detach::ownProcessGroup, env, (box / "noravel.log").string()};
        auto started = spawnProgram({TALUVAR_NORAVEL}, options);
        ASSERT_TRUE(started.ok()) << started.error().message;
        app = started.value();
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

}  // namespace
}  // namespace taluvar::test
