#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/ax/AXSearch.h"

namespace taluvar {
namespace {

using sim::SimAccessibleElement;
using Elem = std::shared_ptr<SimAccessibleElement>;

constexpr int32_t appPid = 500;

Elem make(const std::string& role, std::optional<Rect> frame = Rect(10, 10, 40, 20)) {
    auto e = SimAccessibleElement::make(appPid, role);
    if (frame) e->setFrame(*frame);
    return e;
}

Elem titled(const std::string& role, const std::string& title,
            std::optional<Rect> frame = Rect(10, 10, 40, 20)) {
    auto e = make(role, frame);
    e->setAttr("AXTitle", title);
    return e;
}

// A 1000 x 500 point display captured as a 500 x 250 screenshot: half scale.
class AXSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop = sim::SimDesktop::create();
        platform = desktop->platform();
        RunningApp app;
        app.pid = appPid;
        app.localizedName = "Notes";
        desktop->addRunningApp(app, ProcessStartTime{100, 7});
        desktop->setFrontmost(appPid);
        root = make("AXApplication", std::nullopt);
        window = make("AXWindow", Rect(0, 0, 1000, 500));
        root->setAttr("AXWindows", std::vector<AccessibleElementPtr>{window});
        desktop->setApplicationElement(appPid, root);
        desktop->setCurrentPid(1000);
        apps = std::make_unique<Apps>(*platform.workspace, *platform.windows, 1000);
        search = std::make_unique<AXSearch>(*platform.accessibility, *apps, *platform.workspace,
                                            *platform.windows, *platform.processes);
    }

    std::vector<AXElementInfo> rows(int64_t limit = 300, int64_t maxNodes = 4000) {
        return search->elements(search->app(std::nullopt, std::nullopt), mapping, limit, maxNodes).second;
    }

    std::shared_ptr<sim::SimDesktop> desktop;
    Platform platform;
    Elem root, window;
    std::unique_ptr<Apps> apps;
    std::unique_ptr<AXSearch> search;
    Mapping mapping{500, 250, DisplayGeometry{1, 0, 0, 1000, 500, 1}};
};

TEST_F(AXSearchTest, RoleSetAndSecureTest) {
    EXPECT_EQ(AXSearch::roles().size(), 18u);
    EXPECT_TRUE(AXSearch::isSecure("AXSecureTextField", ""));
    EXPECT_TRUE(AXSearch::isSecure("AXTextField", "AXSecureTextField"));
    EXPECT_FALSE(AXSearch::isSecure("AXTextField", "AXSearchField"));
}

TEST_F(AXSearchTest, ReportsNamedElementsInScreenshotPixels) {
    auto group = make("AXGroup", Rect(0, 0, 1000, 500));
    auto button = titled("AXButton", "Save", Rect(100, 50, 80, 30));
    auto idOnly = make("AXCheckBox", Rect(200, 60, 20, 20));
    idOnly->setAttr("AXIdentifier", std::string("remember"));
    auto nothing = make("AXButton", Rect(300, 60, 20, 20));
    auto tiny = titled("AXImage", "dot", Rect(400, 100, 1.5, 1.5));
    group->addChild(button).addChild(idOnly).addChild(nothing).addChild(tiny);
    window->addChild(group);

    auto r = search->elements(search->app(std::nullopt, std::nullopt), mapping, 300, 4000);
    EXPECT_EQ(r.first, "Notes");
    ASSERT_EQ(r.second.size(), 3u);
    EXPECT_EQ(r.second[0], AXElementInfo("AXButton", "Save", {}, {}, {}, {}, 50, 25, 40, 15));
    EXPECT_EQ(r.second[1], AXElementInfo("AXCheckBox", {}, {}, {}, "remember", {}, 100, 30, 10, 10));
    EXPECT_EQ(r.second[2].w, 1);  // smaller than a pixel
    EXPECT_EQ(r.second[2].h, 1);
}

TEST_F(AXSearchTest, SecureFieldsAreSkippedWithEverythingInside) {
    auto secure = make("AXTextField");
    secure->setAttr("AXSubrole", std::string("AXSecureTextField")).setAttr("AXValue", std::string("hunter2"));
    secure->addChild(titled("AXStaticText", "inside secure"));
    auto secureByRole = make("AXSecureTextField");
    secureByRole->setAttr("AXTitle", std::string("Password"));
    auto field = make("AXTextField");
    field->setAttr("AXValue", std::string("hello"));
    field->addChild(titled("AXStaticText", "inside field"));
    window->addChild(secure).addChild(secureByRole).addChild(field);
    auto found = rows();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].role, "AXTextField");
    EXPECT_EQ(found[0].value, "hello");
}

TEST_F(AXSearchTest, UnusableRectanglesGiveNoRowButChildrenAreVisited) {
    auto thin = titled("AXButton", "thin", Rect(10, 10, 1, 50));
    thin->addChild(titled("AXStaticText", "child of thin"));
    auto noFrame = titled("AXButton", "no frame", std::nullopt);
    noFrame->addChild(titled("AXStaticText", "child of no frame"));
    auto leftOfCapture = titled("AXButton", "left", Rect(-5, 10, 40, 20));
    auto pastRight = titled("AXButton", "right", Rect(980, 10, 100, 20));
    window->addChild(thin).addChild(noFrame).addChild(leftOfCapture).addChild(pastRight);
    auto found = rows();
    std::vector<std::string> titles;
    for (const auto& r : found) titles.push_back(*r.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"child of thin", "child of no frame", "right"}));
    // Clipped to the capture: the right edge lands inside the screenshot.
    EXPECT_EQ(found[2].x, 490);
    EXPECT_EQ(found[2].x + found[2].w, 499);
}

TEST_F(AXSearchTest, LimitsBudgetAndMissingMapping) {
    for (int i = 0; i < 5; ++i) window->addChild(titled("AXButton", "b" + std::to_string(i)));
    EXPECT_EQ(rows(3).size(), 3u);
    // The budget counts every element taken, the window first.
    EXPECT_EQ(rows(300, 3).size(), 2u);
    auto none = search->elements(search->app(std::nullopt, std::nullopt), mapping, 300, 0);
    EXPECT_EQ(none.first, "Notes");
    EXPECT_TRUE(none.second.empty());

    auto app = search->app(std::nullopt, std::nullopt);
    auto noMapping = search->elements(app, std::nullopt, 300, 4000);
    EXPECT_FALSE(noMapping.first);
    EXPECT_TRUE(noMapping.second.empty());
    EXPECT_TRUE(search->windowRects(app, std::nullopt).empty());
    EXPECT_FALSE(search->elements(std::nullopt, mapping, 300, 4000).first);

    // No windows at all: still the application's name.
    root->setAttr("AXWindows", std::vector<AccessibleElementPtr>{});
    auto noWindows = search->elements(app, mapping, 300, 4000);
    EXPECT_EQ(noWindows.first, "Notes");
    EXPECT_TRUE(noWindows.second.empty());
}

TEST_F(AXSearchTest, EmptyTextsAreAbsentAndAllEmptyGivesNoRow) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, AXAttributeValue>> attrs;
        std::optional<AXElementInfo> expected;  // rectangle (10,10 40x20) is 5,5 20x10
    };
    std::vector<Case> cases = {
        {"all five empty",
         {{"AXTitle", std::string()},
          {"AXDescription", std::string()},
          {"AXIdentifier", std::string()},
          {"AXPlaceholderValue", std::string()},
          {"AXValue", std::string()}},
         std::nullopt},
        {"value not text", {{"AXValue", std::vector<AccessibleElementPtr>{}}}, std::nullopt},
        {"empty title, some value",
         {{"AXTitle", std::string()}, {"AXValue", std::string("v")}},
         AXElementInfo("AXButton", {}, {}, {}, {}, "v", 5, 5, 20, 10)},
        {"placeholder and description",
         {{"AXPlaceholderValue", std::string("Search")}, {"AXDescription", std::string("find")}},
         AXElementInfo("AXButton", {}, "find", "Search", {}, {}, 5, 5, 20, 10)},
        {"number value", {{"AXValue", 3.0}}, AXElementInfo("AXButton", {}, {}, {}, {}, "3", 5, 5, 20, 10)},
    };
    for (const auto& c : cases) {
        auto e = make("AXButton");
        for (const auto& [name, value] : c.attrs) e->setAttr(name, value);
        window->setAttr("AXChildren", std::vector<AccessibleElementPtr>{e});
        auto found = rows();
        if (!c.expected) {
            EXPECT_TRUE(found.empty()) << c.name;
        } else {
            ASSERT_EQ(found.size(), 1u) << c.name;
            EXPECT_EQ(found[0], *c.expected) << c.name;
        }
    }
}

TEST_F(AXSearchTest, ValueIsCutTo120Characters) {
    std::string accented;
    for (int i = 0; i < 300; ++i) accented += "e\xCC\x81";  // e + combining acute: one character
    auto field = make("AXTextField");
    field->setAttr("AXValue", accented);
    window->addChild(field);
    auto found = rows();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].value, accented.substr(0, 120 * 3));
}

TEST_F(AXSearchTest, OnlyListedRolesGiveRowsInDepthFirstOrder) {
    auto group = titled("AXGroup", "a group", Rect(0, 0, 1000, 500));
    auto button = titled("AXButton", "outer", Rect(100, 50, 80, 30));
    button->addChild(titled("AXStaticText", "inside button"));
    auto roleless = SimAccessibleElement::make(appPid, "");
    roleless->removeAttr("AXRole");
    roleless->addChild(titled("AXLink", "under roleless"));
    group->addChild(button).addChild(roleless);
    window->addChild(group).addChild(titled("AXCell", "after group")).addChild(titled("AXSlider", "slider"));
    std::vector<std::string> titles;
    for (const auto& r : rows()) titles.push_back(*r.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"outer", "inside button", "under roleless", "after group"}));
}

TEST_F(AXSearchTest, RectanglesFollowAnOffsetCapturedArea) {
    // 800 x 600 points at (1000, 200), captured as 400 x 300 pixels.
    mapping = Mapping(400, 300, DisplayGeometry{2, 1000, 200, 800, 600, 1});
    window->setFrame(Rect(1000, 200, 800, 600));
    window->addChild(titled("AXButton", "inside", Rect(1100, 300, 40, 20)))
        .addChild(titled("AXButton", "above", Rect(1100, 190, 40, 20)))
        .addChild(titled("AXButton", "left", Rect(990, 300, 40, 20)))
        .addChild(titled("AXButton", "past bottom right", Rect(1700, 700, 400, 400)))
        .addChild(titled("AXButton", "on the right edge", Rect(1800, 300, 40, 20)));
    auto found = rows();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], AXElementInfo("AXButton", "inside", {}, {}, {}, {}, 50, 50, 20, 10));
    EXPECT_EQ(found[1], AXElementInfo("AXButton", "past bottom right", {}, {}, {}, {}, 350, 250, 49, 49));
}

TEST_F(AXSearchTest, RowsStopAtTheLimitOf300) {
    for (int i = 0; i < 310; ++i) window->addChild(titled("AXButton", "b" + std::to_string(i)));
    auto found = rows(300, 4000);
    ASSERT_EQ(found.size(), 300u);
    EXPECT_EQ(found.back().title, "b299");
}

TEST_F(AXSearchTest, WindowsAreWalkedFromTheLastOneBack) {
    auto second = make("AXWindow", Rect(0, 0, 1000, 500));
    window->addChild(titled("AXButton", "in first"));
    second->addChild(titled("AXButton", "in second"));
    root->setAttr("AXWindows", std::vector<AccessibleElementPtr>{window, second});
    auto found = rows();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].title, "in second");
    EXPECT_EQ(found[1].title, "in first");
}

TEST_F(AXSearchTest, ChoosesTheApplication) {
    EXPECT_EQ(search->app(std::nullopt, std::nullopt)->pid, appPid);
    EXPECT_EQ(search->app(std::string("500"), std::nullopt)->pid, appPid);
    EXPECT_EQ(search->app(std::string("notes"), std::nullopt)->pid, appPid);
    // Bound: the identity decides, not the text.
    ProcessIdentity bound{appPid, 100, 7};
    EXPECT_EQ(search->app(std::string("anything"), bound)->pid, appPid);
    ProcessIdentity reused{appPid, 100, 8};
    EXPECT_FALSE(search->app(std::string("notes"), reused));
    desktop->quitApp(appPid);
    EXPECT_FALSE(search->app(std::string("notes"), bound));
}

TEST_F(AXSearchTest, WindowRectanglesAreTheApplicationsWindowsInPixels) {
    WindowInfo w;
    w.number = 1;
    w.ownerPid = appPid;
    w.layer = 0;
    w.bounds = Rect(100, 100, 200, 100);
    desktop->addWindowFront(w);
    auto rects = search->windowRects(search->app(std::nullopt, std::nullopt), mapping);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (std::array<int64_t, 4>{50, 50, 100, 50}));
}

}  // namespace
}  // namespace taluvar
