#include <gtest/gtest.h>

#include <atomic>

#include "backends/linux/AtspiAccessibility.h"
#include "backends/sim/SimDesktop.h"
#include "client/ax/AXNode.h"
#include "client/ax/AXSearch.h"
#include "support/TestApp.h"

namespace taluvar {
namespace {

using test::eventually;
using test::TestApp;

// One worker for the whole run, as the application has: libatspi is the process's.
std::shared_ptr<linux_backend::AtspiWorker> worker() {
    static const auto shared = linux_backend::AtspiWorker::make();
    return shared;
}

class AtspiAccessibilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree = linux_backend::makeAtspiAccessibility(worker());
        ASSERT_TRUE(tree->isTrusted(false)) << "no accessibility bus: run inside scripts/with-session";
        app = std::make_unique<TestApp>(TALUVAR_AX_TEST_APP);
        ASSERT_TRUE(app->waitForLine("ready"));
        ASSERT_TRUE(eventually([&] {
            root = AXNode::application(*tree, app->pid());
            return root && !root->allWindows().empty() && find("AXButton");
        })) << "the test application never showed up on the accessibility bus";
    }

    std::optional<AXNode> find(const std::string& role, const std::string& title = {}) {
        for (const auto& w : root->allWindows()) {
            auto n = w.first(500, [&](const AXNode& e) {
                return e.role() == role && (title.empty() || e.title() == title);
            });
            if (n) return n;
        }
        return std::nullopt;
    }

    std::shared_ptr<AccessibilityTree> tree;
    std::unique_ptr<TestApp> app;
    std::optional<AXNode> root;
};

// Guards against a worker whose end hangs or drops work: it runs what was
// posted before it ends, even when a job held the last reference. First in
// this file, so that its worker is gone before the shared one starts.
TEST(AtspiWorker, EndsAfterRunningWhatWasPostedEvenFromItsOwnThread) {
    std::atomic<int> ran{0};
    auto w = linux_backend::AtspiWorker::make();
    for (int i = 0; i < 50; ++i) w->post([&ran] { ++ran; });
    w.reset();  // joins
    EXPECT_EQ(ran.load(), 50);

    w = linux_backend::AtspiWorker::make();
    std::weak_ptr<linux_backend::AtspiWorker> weak = w;
    w->post([&ran, held = w]() mutable {
        held.reset();
        ++ran;
    });
    w.reset();
    EXPECT_TRUE(test::eventually([&] { return weak.expired() && ran.load() == 51; }));
}

TEST_F(AtspiAccessibilityTest, ReadsRolesNamesAndScreenExtents) {
    EXPECT_EQ(root->role(), "AXApplication");
    EXPECT_EQ(root->pid(), app->pid());
    auto windows = root->allWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].role(), "AXWindow");
    EXPECT_EQ(windows[0].title(), "Noravel AX Test");
    auto wf = windows[0].frame();
    ASSERT_TRUE(wf);
    EXPECT_EQ(wf->size, (Size{320, 240}));

    auto button = find("AXButton", "Press Me");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isPressable());
    auto actions = button->actions();
    EXPECT_NE(std::find(actions.begin(), actions.end(), "AXPress"), actions.end());
    auto bf = button->frame();
    ASSERT_TRUE(bf);
    EXPECT_TRUE(wf->contains(bf->origin));
    EXPECT_GT(bf->size.width, 10);
    EXPECT_EQ(button->parent(), windows[0]);
    EXPECT_EQ(button->node("AXWindow"), windows[0]);

    auto field = find("AXTextField", "Name");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isText());
    auto secure = find("AXSecureTextField");
    ASSERT_TRUE(secure);
    EXPECT_TRUE(secure->isSecure());
    EXPECT_FALSE(secure->value()) << "a password must never be read";
    EXPECT_EQ(secure->summary().count("value"), 0u);

    auto check = find("AXCheckBox", "Remember");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->value(), "1");

    auto label = find("AXStaticText");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->value(), "Presses: 0");

    // The element at the button's centre, refined as the background path does it.
    Point centre{bf->midX(), bf->midY()};
    EXPECT_EQ(root->elementOrDeepest(centre), button);
    EXPECT_FALSE(root->elementOrDeepest({wf->maxX() + 50, wf->maxY() + 50}));
}

TEST_F(AtspiAccessibilityTest, PressesAButton) {
    auto button = find("AXButton", "Press Me");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->perform("AXPress"));
    EXPECT_TRUE(app->waitForLine("pressed 1"));
    EXPECT_TRUE(eventually([&] {
        auto label = find("AXStaticText");
        return label && label->value() == "Presses: 1";
    }));
    EXPECT_FALSE(button->perform("AXNoSuchAction"));
}

TEST_F(AtspiAccessibilityTest, FocusesAndEditsText) {
    auto field = find("AXTextField", "Name");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isSettable("AXFocused"));
    EXPECT_TRUE(field->set("AXFocused", true));
    EXPECT_TRUE(eventually([&] {
        auto f = root->focused();
        return f && *f == *field;
    }));
    EXPECT_TRUE(field->string("AXPlaceholderValue") == std::nullopt ||
                field->string("AXPlaceholderValue") == "Your name");

    ASSERT_TRUE(field->isSettable("AXSelectedText"));
    EXPECT_TRUE(field->set("AXSelectedText", std::string("Ada")));
    EXPECT_TRUE(app->waitForLine("name Ada"));
    EXPECT_EQ(field->value(), "Ada");

    ASSERT_TRUE(field->isSettable("AXValue"));
    EXPECT_TRUE(field->set("AXValue", std::string("Ada Lovelace")));
    EXPECT_TRUE(app->waitForLine("name Ada Lovelace"));
    EXPECT_EQ(field->value(), "Ada Lovelace");
    EXPECT_EQ(field->summary()["value"], "Ada Lovelace");
}

TEST_F(AtspiAccessibilityTest, AnApplicationThatQuitReadsAsEmpty) {
    auto button = find("AXButton", "Press Me");
    ASSERT_TRUE(button);
    app->stop();
    EXPECT_TRUE(eventually([&] { return button->role().empty(); }));
    EXPECT_FALSE(button->frame());
    EXPECT_TRUE(button->children().empty());
}

TEST_F(AtspiAccessibilityTest, AnswersAnAccessibilityQueryWithTheWindowsElements) {
    // The session's own lookups come from the simulated desktop; the tree is real.
    auto desktop = sim::SimDesktop::create();
    auto platform = desktop->platform();
    RunningApp running;
    running.pid = app->pid();
    running.localizedName = "AX Test";
    desktop->addRunningApp(running);
    Apps apps(*platform.workspace, *platform.windows, 1);
    AXSearch search(*tree, apps, *platform.workspace, *platform.windows, *platform.processes);
    Mapping wholeScreen(1280, 800, DisplayGeometry{1, 0, 0, 1280, 800, 1});

    auto target = search.app(std::to_string(app->pid()), std::nullopt);
    ASSERT_TRUE(target);
    auto [name, rows] = search.elements(target, wholeScreen, 300, 4000);
    EXPECT_EQ(name, "AX Test");
    auto button = find("AXButton", "Press Me");
    ASSERT_TRUE(button);
    auto bf = *button->frame();
    bool sawButton = false, sawField = false, sawCheck = false;
    for (const auto& r : rows) {
        EXPECT_NE(r.role, "AXSecureTextField");
        EXPECT_NE(r.title, "Password");
        EXPECT_NE(r.value, "hunter2");
        if (r.role == "AXButton" && r.title == "Press Me") {
            sawButton = true;
            EXPECT_EQ(r.x, static_cast<int64_t>(bf.origin.x));
            EXPECT_EQ(r.y, static_cast<int64_t>(bf.origin.y));
            EXPECT_EQ(r.w, static_cast<int64_t>(bf.size.width));
        }
        sawField = sawField || (r.role == "AXTextField" && r.title == "Name");
        sawCheck = sawCheck || (r.role == "AXCheckBox" && r.value == "1");
    }
    EXPECT_TRUE(sawButton);
    EXPECT_TRUE(sawField);
    EXPECT_TRUE(sawCheck);
}

}  // namespace
}  // namespace taluvar
