#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "backends/linux/AtspiAccessibility.h"
#include "backends/linux/XdgWorkspace.h"
#include "backends/x11/X11DesktopWindows.h"
#include "client/act/BackgroundExecutor.h"
#include "client/act/Executor.h"
#include "client/apps/Apps.h"
#include "client/ax/AXNode.h"
#include "support/TestApp.h"
#include "support/X11InputRig.h"
#include "support/X11TestWindow.h"

namespace taluvar {
namespace {

using test::eventually;
using test::TestApp;

// One worker for the whole run, as the application has: libatspi is the process's.
std::shared_ptr<linux_backend::AtspiWorker> worker() {
    static const auto shared = linux_backend::AtspiWorker::make();
    return shared;
}

// An executor in background mode over the real display, the accessibility
// bus and the XDG workspace, bound to the Qt test application.
struct BackgroundDesktop : test::X11InputRig {
    std::shared_ptr<AccessibilityTree> tree = linux_backend::makeAtspiAccessibility(worker());
    std::shared_ptr<Workspace> workspace =
        linux_backend::makeXdgWorkspace(windows, X11DesktopWindows::create().value(), nullptr);
    std::shared_ptr<Apps> apps =
        std::make_shared<Apps>(*workspace, *windows, static_cast<int32_t>(::getpid()));
    SessionClock clock;
    Executor ex{InputMode::background, "taluvar_ax_test_app", poster, clock};
    DesktopPaths paths = attachDesktop(ex, {apps, workspace, tree, {}});
};

class X11Background : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(d.tree->isTrusted(false)) << "no accessibility bus: run inside scripts/with-session";
        ASSERT_TRUE(app.waitForLine("ready"));
        ASSERT_TRUE(eventually([&] {
            root = AXNode::application(*d.tree, app.pid());
            return root && find("AXButton", "Press Me") && d.apps->find("taluvar_ax_test_app");
        })) << "the test application never showed up on the accessibility bus and in the window list";
    }

    std::optional<AXNode> find(const std::string& role, const std::string& title) {
        for (const auto& w : root->allWindows()) {
            auto n = w.first(500, [&](const AXNode& e) { return e.role() == role && e.title() == title; });
            if (n) return n;
        }
        return std::nullopt;
    }

    // The screenshot pixel over the middle of an element.
    std::pair<int64_t, int64_t> middle(const AXNode& n) {
        auto f = n.frame();
        EXPECT_TRUE(f);
        if (!f) return {0, 0};
        return {int64_t(f->origin.x + f->size.width / 2), int64_t(f->origin.y + f->size.height / 2)};
    }

    BackgroundDesktop d;
    TestApp app{TALUVAR_AX_TEST_APP};
    std::optional<AXNode> root;
};

TEST_F(X11Background, AClickPressesTheButtonThroughAccessibilityAndLeavesThePointerAlone) {
    auto before = d.pointer();
    ASSERT_TRUE(before);
    auto [x, y] = middle(*find("AXButton", "Press Me"));
    ExecOutcome out = d.ex.execute(Command::Click{x, y}, d.screen);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(rawValue(out.via), "ax-press");
    EXPECT_EQ(out.observed.at("title"), "Press Me");
    EXPECT_TRUE(app.waitForLine("pressed 1"));
    EXPECT_EQ(d.pointer(), before);
    EXPECT_EQ(d.ex.lastPID(), app.pid());
}

TEST_F(X11Background, TypingFillsTheFocusedFieldThroughAccessibility) {
    auto field = find("AXTextField", "Name");
    ASSERT_TRUE(field);
    auto before = d.pointer();
    auto [x, y] = middle(*field);
    ExecOutcome click = d.ex.execute(Command::Click{x, y}, d.screen);
    ASSERT_TRUE(click.ok) << click.error.value_or("");
    EXPECT_EQ(rawValue(click.via), "ax-focus");
    ExecOutcome out = d.ex.execute(Command::Type{"Ada Lovelace"}, std::nullopt);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_TRUE(rawValue(out.via) == "ax-insert" || rawValue(out.via) == "ax-value") << rawValue(out.via);
    EXPECT_EQ(out.observed.at("value"), "Ada Lovelace");
    EXPECT_TRUE(app.waitForLine("name Ada Lovelace"));
    EXPECT_EQ(field->value(), "Ada Lovelace");
    EXPECT_EQ(d.pointer(), before);
}

TEST_F(X11Background, ThePasswordFieldIsNotWrittenThroughAccessibility) {
    std::optional<AXNode> secure;
    for (const auto& w : root->allWindows()) {
        if (!secure) secure = w.first(500, [](const AXNode& e) { return e.isSecure(); });
    }
    ASSERT_TRUE(secure);
    auto [x, y] = middle(*secure);
    ExecOutcome click = d.ex.execute(Command::Click{x, y}, d.screen);
    ASSERT_TRUE(click.ok) << click.error.value_or("");
    ExecOutcome out = d.ex.execute(Command::Type{"x"}, std::nullopt);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_NE(rawValue(out.via), "ax-insert");
    EXPECT_NE(rawValue(out.via), "ax-value");
    EXPECT_EQ(out.observed.count("value"), 0u);
}

// A Tk window: its widgets are X subwindows of its top-level window and it
// has no accessibility tree, so only sent events can reach it. The pointer is
// parked away from it and the keyboard focus is in another window, so none of
// the user's input stands in for what was sent.
class X11BackgroundTk : public ::testing::Test {
  protected:
    void SetUp() override {
        d.ex.setTargetApp(std::nullopt);
        auto b = tk.waitForLineStartingWith("button ");
        auto e = tk.waitForLineStartingWith("entry ");
        ASSERT_TRUE(b && e && tk.waitForLine("ready")) << "the Tk window did not start (python3-tk missing?)";
        button = parse(*b);
        entry = parse(*e);
        ASSERT_TRUE(eventually([&] {
            return d.apps->pidAt(Point{double(button.first), double(button.second)},
                                 {static_cast<int32_t>(::getpid())}) == tk.pid();
        })) << "the Tk window is not in the window list";
        InjectedEvent park;
        park.point = Point{2, 2};
        ASSERT_TRUE(d.injector->inject(park, PostTarget::system()));
        ASSERT_TRUE(d.injector->sync());
        elsewhere.focus();
        pointerBefore = d.pointer();
        ASSERT_TRUE(pointerBefore);
    }

    static std::pair<int64_t, int64_t> parse(const std::string& xy) {
        std::istringstream in(xy);
        std::pair<int64_t, int64_t> p;
        in >> p.first >> p.second;
        return p;
    }

    xcb_window_t focusedWindow() {
        XcbReply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(d.conn->get(), xcb_get_input_focus(d.conn->get()), nullptr));
        return reply ? reply->focus : XCB_NONE;
    }

    void expectTheUsersInputUntouched() {
        EXPECT_EQ(d.pointer(), pointerBefore);
        EXPECT_EQ(focusedWindow(), elsewhere.id());
    }

    BackgroundDesktop d;
    TestApp tk{"/usr/bin/python3", {TALUVAR_TK_WINDOW}};
    test::X11TestWindow elsewhere{700, 500, 120, 120};
    std::pair<int64_t, int64_t> button, entry;
    std::optional<Point> pointerBefore;
};

TEST_F(X11BackgroundTk, AClickPressesTheButtonOfAWindowWithoutAccessibility) {
    for (int n = 1; n <= 2; ++n) {
        if (n == 2) {
            // Between the clicks the user's pointer passes over the button and away.
            for (Point p : {Point{double(button.first), double(button.second)}, *pointerBefore}) {
                InjectedEvent move;
                move.point = p;
                ASSERT_TRUE(d.injector->inject(move, PostTarget::system()));
                ASSERT_TRUE(d.injector->sync());
            }
            ASSERT_TRUE(tk.waitForLine("left button"));
        }
        ExecOutcome out = d.ex.execute(Command::Click{button.first, button.second}, d.screen);
        ASSERT_TRUE(out.ok) << out.error.value_or("");
        EXPECT_EQ(rawValue(out.via), "pid-events");
        EXPECT_EQ(out.observed.at("pid"), std::to_string(tk.pid()));
        EXPECT_TRUE(tk.waitForLine("pressed " + std::to_string(n))) << "click " << n;
    }
    expectTheUsersInputUntouched();
}

TEST_F(X11BackgroundTk, TypingAfterAClickFillsTheEntryOfAWindowWithoutAccessibility) {
    ExecOutcome click = d.ex.execute(Command::Click{entry.first, entry.second}, d.screen);
    ASSERT_TRUE(click.ok) << click.error.value_or("");
    ExecOutcome type = d.ex.execute(Command::Type{"Ada Lovelace"}, std::nullopt);
    ASSERT_TRUE(type.ok) << type.error.value_or("");
    EXPECT_EQ(rawValue(type.via), "pid-events");
    EXPECT_TRUE(tk.waitForLine("entry Ada Lovelace"));
    ExecOutcome erase = d.ex.execute(Command::Press{{"delete"}}, std::nullopt);
    ASSERT_TRUE(erase.ok) << erase.error.value_or("");
    EXPECT_TRUE(tk.waitForLine("entry Ada Lovelac"));
    // From the entry over to the button: the pointer leaves one widget for the other.
    ExecOutcome press = d.ex.execute(Command::Click{button.first, button.second}, d.screen);
    ASSERT_TRUE(press.ok) << press.error.value_or("");
    EXPECT_TRUE(tk.waitForLine("pressed 1"));
    expectTheUsersInputUntouched();
}

}  // namespace
}  // namespace taluvar
