#include <gtest/gtest.h>

#include <string>

#include "backends/sim/SimDesktop.h"
#include "client/ax/AXNode.h"
#include "client/ax/AXPermission.h"

namespace taluvar {
namespace {

using sim::SimAccessibleElement;
using Elem = std::shared_ptr<SimAccessibleElement>;

Elem make(const std::string& role, std::optional<Rect> frame = std::nullopt, int32_t pid = 42) {
    auto e = SimAccessibleElement::make(pid, role);
    if (frame) e->setFrame(*frame);
    return e;
}

TEST(AXNode, NumberAndBooleanValuesReadAsText) {
    struct Case {
        AXAttributeValue value;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {0.5, "0.5"},
        {1.0, "1"},
        {-3.0, "-3"},
        {true, "1"},
        {false, "0"},
        {std::string("abc"), "abc"},
        {Point{1, 2}, std::nullopt},
        {std::monostate{}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto e = make("AXSlider");
        e->setAttr("AXValue", c.value);
        AXNode n(e);
        EXPECT_EQ(n.string("AXValue"), c.text);
        EXPECT_EQ(n.value(), c.text);
        auto s = n.summary();
        if (c.text && !c.text->empty()) {
            EXPECT_EQ(s["value"], *c.text);
        } else {
            EXPECT_EQ(s.count("value"), 0u);
        }
    }
}

TEST(AXNode, GoneElementReadsAsEmpty) {
    auto e = make("AXButton", Rect(0, 0, 10, 10));
    e->addChild(make("AXStaticText"));
    e->setAttr("AXTitle", std::string("OK"));
    e->setAlive(false);
    AXNode n(e);
    EXPECT_EQ(n.role(), "");
    EXPECT_EQ(n.title(), "");
    EXPECT_FALSE(n.frame());
    EXPECT_TRUE(n.children().empty());
    EXPECT_TRUE(n.actions().empty());
    EXPECT_EQ(n.pid(), 0);
    EXPECT_EQ(n.summary(), (std::map<std::string, std::string>{{"role", ""}}));
}

TEST(AXNode, FrameNeedsBothPositionAndSizeValues) {
    auto e = make("AXButton");
    e->setAttr("AXPosition", Point{3, 4});
    EXPECT_FALSE(AXNode(e).frame());
    e->setAttr("AXSize", 7.0);  // not a size value
    EXPECT_FALSE(AXNode(e).frame());
    e->setAttr("AXSize", Size{5, 6});
    EXPECT_EQ(AXNode(e).frame(), Rect(3, 4, 5, 6));
}

TEST(AXNode, SummaryAndDescriptionHideSecureValuesAndCutLongOnes) {
    auto secure = make("AXTextField");
    secure->setAttr("AXSubrole", std::string("AXSecureTextField"))
        .setAttr("AXTitle", std::string("Password"))
        .setAttr("AXIdentifier", std::string("pw"))
        .setAttr("AXDescription", std::string("your password"))
        .setAttr("AXValue", std::string("hunter2"));
    AXNode s(secure);
    EXPECT_TRUE(s.isSecure());
    EXPECT_EQ(s.summary(),
              (std::map<std::string, std::string>{
                  {"role", "AXTextField"}, {"title", "Password"}, {"id", "pw"}, {"label", "your password"}}));
    EXPECT_EQ(s.description(), "AXTextField 'Password'");

    auto secureByRole = make("AXSecureTextField");
    secureByRole->setAttr("AXValue", std::string("hunter2"));
    EXPECT_EQ(AXNode(secureByRole).summary().count("value"), 0u);

    // 250 characters, each a two-code-point grapheme: the cut counts characters.
    std::string longValue;
    for (int i = 0; i < 250; ++i) longValue += "e\xCC\x81";
    auto field = make("AXTextArea");
    field->setAttr("AXValue", longValue).setAttr("AXDescription", std::string("Body"));
    AXNode f(field);
    EXPECT_EQ(f.summary()["value"], longValue.substr(0, 200 * 3));
    EXPECT_EQ(f.description(), "AXTextArea 'Body' value='" + longValue.substr(0, 60 * 3) + "'");

    auto bare = make("AXGroup");
    bare->setAttr("AXIdentifier", std::string("sidebar")).setAttr("AXValue", std::string(""));
    EXPECT_EQ(AXNode(bare).description(), "AXGroup 'sidebar' value=''");
}

TEST(AXNode, RoleTestsAndPressability) {
    struct Case {
        std::string role;
        std::vector<std::string> actions;
        bool text, pressable;
    };
    const Case cases[] = {
        {"AXTextField", {}, true, false},
        {"AXComboBox", {}, true, false},
        {"AXButton", {}, false, true},
        {"AXTab", {}, false, true},
        {"AXStaticText", {"AXPress"}, false, true},
        {"AXWindow", {"AXPress"}, false, false},
        {"AXStaticText", {"AXShowMenu"}, false, false},
    };
    for (const auto& c : cases) {
        auto e = make(c.role);
        e->setActions(c.actions);
        EXPECT_EQ(AXNode(e).isText(), c.text) << c.role;
        EXPECT_EQ(AXNode(e).isPressable(), c.pressable) << c.role;
    }
}

TEST(AXNode, ElementOrDeepestReturnsANonContainerHitDirectly) {
    auto app = make("AXApplication");
    auto window = make("AXWindow", Rect(0, 0, 400, 300));
    auto group = make("AXGroup", Rect(10, 10, 200, 100));
    auto button = make("AXButton", Rect(20, 20, 50, 20));
    group->addChild(button);
    window->addChild(group);
    app->setAttr("AXWindows", std::vector<AccessibleElementPtr>{window});
    app->setHitTest(button);
    EXPECT_EQ(AXNode(app).elementOrDeepest({30, 25}), AXNode(button));
}

TEST(AXNode, ElementOrDeepestRefinesAContainerHitToTheSmallestElement) {
    auto app = make("AXApplication");
    auto window = make("AXWindow", Rect(0, 0, 400, 300));
    auto group = make("AXGroup", Rect(10, 10, 200, 100));
    auto big = make("AXStaticText", Rect(10, 10, 150, 80));
    auto button = make("AXButton", Rect(20, 20, 50, 20));
    auto elsewhere = make("AXButton", Rect(300, 200, 10, 10));
    group->addChild(big).addChild(button);
    window->addChild(group).addChild(elsewhere);
    app->setAttr("AXWindows", std::vector<AccessibleElementPtr>{window});
    app->setHitTest(group);
    EXPECT_EQ(AXNode(app).elementOrDeepest({30, 25}), AXNode(button));
    // Inside the group but outside every child: the group itself.
    EXPECT_EQ(AXNode(app).elementOrDeepest({190, 100}), AXNode(group));
    // A hit whose frame misses the point is no hit: the windows are searched.
    EXPECT_EQ(AXNode(app).elementOrDeepest({305, 205}), AXNode(elsewhere));
}

TEST(AXNode, ElementOrDeepestPrefersTheLaterOfEqualRectangles) {
    auto app = make("AXApplication");
    auto window = make("AXWindow", Rect(0, 0, 100, 100));
    auto outer = make("AXGroup", Rect(10, 10, 20, 20));
    auto inner = make("AXImage", Rect(10, 10, 20, 20));
    outer->addChild(inner);
    window->addChild(outer);
    app->setAttr("AXWindows", std::vector<AccessibleElementPtr>{window});
    // The hit test gives an application element: the search starts from the windows.
    app->setHitTest(make("AXApplication"));
    EXPECT_EQ(AXNode(app).elementOrDeepest({15, 15}), AXNode(inner));
}

TEST(AXNode, ElementOrDeepestOutsideEveryWindowIsNone) {
    auto app = make("AXApplication");
    auto window = make("AXWindow", Rect(0, 0, 100, 100));
    app->setAttr("AXWindows", std::vector<AccessibleElementPtr>{window});
    EXPECT_FALSE(AXNode(app).elementOrDeepest({100, 50}));  // the right edge is outside
    EXPECT_EQ(AXNode(app).elementOrDeepest({99.5, 50}), AXNode(window));
}

TEST(AXNode, ElementOrDeepestStopsAfterItsBudget) {
    auto app = make("AXApplication");
    auto window = make("AXWindow", Rect(0, 0, 100, 100));
    // A chain deeper than the budget: the search ends before the innermost element.
    auto cur = window;
    std::vector<Elem> chain;
    for (int i = 0; i < 3005; ++i) {
        auto next = make("AXGroup", Rect(0, 0, 100 - i * 0.01, 100));
        cur->addChild(next);
        chain.push_back(next);
        cur = next;
    }
    app->setAttr("AXWindows", std::vector<AccessibleElementPtr>{window});
    // Window plus 2999 groups examined: the 2999th group is the last and smallest seen.
    EXPECT_EQ(AXNode(app).elementOrDeepest({1, 1}), AXNode(chain[2998]));
}

TEST(AXNode, FirstWalksInDocumentOrderWithinItsLimit) {
    auto root = make("AXWindow");
    auto a = make("AXGroup");
    auto a1 = make("AXButton");
    auto b = make("AXButton");
    a->addChild(a1);
    root->addChild(a).addChild(b);
    std::vector<std::string> seen;
    auto collect = [&](const AXNode& n) {
        seen.push_back(n.role() + (n == AXNode(b) ? "-b" : ""));
        return false;
    };
    EXPECT_FALSE(AXNode(root).first(100, collect));
    EXPECT_EQ(seen, (std::vector<std::string>{"AXWindow", "AXGroup", "AXButton", "AXButton-b"}));

    auto isButton = [](const AXNode& n) { return n.role() == "AXButton"; };
    EXPECT_EQ(AXNode(root).first(100, isButton), AXNode(a1));
    seen.clear();
    EXPECT_FALSE(AXNode(root).first(1, collect));
    EXPECT_EQ(seen, std::vector<std::string>{"AXWindow"});
    seen.clear();
    EXPECT_FALSE(AXNode(root).first(0, collect));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(AXNode(root).first(1, [](const AXNode&) { return true; }));
}

TEST(AXNode, AllWindowsListsEachWindowOnce) {
    auto app = make("AXApplication");
    auto w1 = make("AXWindow");
    auto w2 = make("AXWindow");
    auto w3 = make("AXWindow");
    auto w4 = make("AXWindow");
    auto field = make("AXTextField");
    field->setAttr("AXWindow", AccessibleElementPtr(w3));
    app->setAttr("AXWindows", std::vector<AccessibleElementPtr>{w1})
        .setAttr("AXMainWindow", AccessibleElementPtr(w1))
        .setAttr("AXFocusedWindow", AccessibleElementPtr(w2))
        .setAttr("AXFocusedUIElement", AccessibleElementPtr(field));
    app->addChild(make("AXMenuBar")).addChild(w4).addChild(w2);
    auto all = AXNode(app).allWindows();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], AXNode(w1));
    EXPECT_EQ(all[1], AXNode(w2));
    EXPECT_EQ(all[2], AXNode(w3));
    EXPECT_EQ(all[3], AXNode(w4));

    // A focused element that is itself a window joins the list.
    auto lone = make("AXApplication");
    auto sheet = make("AXWindow");
    lone->setAttr("AXFocusedUIElement", AccessibleElementPtr(sheet));
    auto loneAll = AXNode(lone).allWindows();
    ASSERT_EQ(loneAll.size(), 1u);
    EXPECT_EQ(loneAll[0], AXNode(sheet));
}

TEST(AXNode, ApplicationAndPermissionGoThroughTheTree) {
    auto desktop = sim::SimDesktop::create();
    auto app = make("AXApplication", std::nullopt, 77);
    desktop->setApplicationElement(77, app);
    auto platform = desktop->platform();
    EXPECT_EQ(AXNode::application(*platform.accessibility, 77), AXNode(app));
    EXPECT_FALSE(AXNode::application(*platform.accessibility, 78));
    desktop->setAccessibilityTrusted(false);
    EXPECT_FALSE(AXPermission::check(*platform.accessibility, false));
    EXPECT_FALSE(AXPermission::trusted(*platform.accessibility));
    auto calls = desktop->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ax.trusted prompt"), 0);
}

}  // namespace
}  // namespace taluvar
