#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/act/BackgroundExecutor.h"
#include "client/act/Executor.h"
#include "client/act/WorkspaceActions.h"
#include "client/apps/Apps.h"
#include "client/input/RecordingPoster.h"

namespace taluvar {
namespace {

using sim::SimAccessibleElement;
using Elem = std::shared_ptr<SimAccessibleElement>;
using Behaviour = SimAccessibleElement::SetBehaviour;

// Screenshot pixels are screen points (plus half a pixel).
const std::optional<Mapping> kMapping = Mapping(1000, 1000, DisplayGeometry{1, 0, 0, 1000, 1000, 1});

// Records like RecordingPoster, and refuses the post numbered failAt (from 1).
class FailingPoster final : public EventPoster {
  public:
    void post(const OSEvent& event, const PostTarget& target) override {
        if (++count == failAt) throw PostError::noPostAccess();
        log.emplace_back(event, target);
    }
    int failAt = 0;
    int count = 0;
    std::vector<std::pair<OSEvent, PostTarget>> log;
};

struct Background : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    uint64_t nanos = 1'000'000'000;
    SessionClock clock{nanos, [this] { return nanos; }};
    std::shared_ptr<FailingPoster> poster = std::make_shared<FailingPoster>();
    std::shared_ptr<Apps> apps = std::make_shared<Apps>(*p.workspace, *p.windows, 1000);
    std::vector<int64_t> slept;
    std::unique_ptr<Executor> exec;
    DesktopPaths paths;

    // Application 20 ("Jot") on the left half, 30 ("Pad") on the right.
    Elem app20, window20, button, buttonText, field;

    void SetUp() override {
        desktop->setCurrentPid(1000);
        desktop->addRunningApp(
            {1000, "org.noravel.Noravel", "Noravel", "/usr/bin/noravel", "/a/noravel.desktop"});
        desktop->addRunningApp({20, "org.example.jot", "Jot", "/usr/bin/jot", "/a/jot.desktop"});
        desktop->addRunningApp({30, "org.example.pad", "Pad", "/usr/bin/pad", "/a/pad.desktop"});
        desktop->addWindowBack({1, 20, "Jot", Rect(0, 0, 500, 500), 0, 1.0, true});
        desktop->addWindowBack({2, 30, "Pad", Rect(500, 0, 500, 500), 0, 1.0, true});
        desktop->setApplicationElement(30, SimAccessibleElement::make(30, "AXApplication"));
        reset();
    }

    // A fresh tree for application 20 and a fresh executor.
    void reset() {
        app20 = SimAccessibleElement::make(20, "AXApplication");
        window20 = SimAccessibleElement::make(20, "AXWindow");
        button = SimAccessibleElement::make(20, "AXButton");
        buttonText = SimAccessibleElement::make(20, "AXStaticText");
        field = SimAccessibleElement::make(20, "AXTextField");
        window20->setFrame(Rect(0, 0, 500, 500));
        button->setFrame(Rect(10, 10, 100, 30)).setAttr("AXTitle", std::string("OK")).setActions({"AXPress"});
        buttonText->setFrame(Rect(20, 15, 40, 20)).setAttr("AXValue", std::string("OK"));
        button->addChild(buttonText);
        field->setFrame(Rect(10, 100, 200, 30)).setAttr("AXTitle", std::string("Name"));
        window20->addChild(button).addChild(field);
        app20->addChild(window20).setAttr("AXWindows", std::vector<AccessibleElementPtr>{window20});
        desktop->setApplicationElement(20, app20);
        poster->log.clear();
        make(std::nullopt);
    }

    void make(std::optional<std::string> target) {
        paths = {};
        exec = std::make_unique<Executor>(InputMode::background, std::move(target), poster, clock);
        exec->setOwnPID(1000);
        paths =
            attachDesktop(*exec, {apps, p.workspace, p.accessibility, [this](std::chrono::milliseconds ms) {
                                      slept.push_back(ms.count());
                                      nanos += static_cast<uint64_t>(ms.count()) * 1'000'000;
                                  }});
    }

    ExecOutcome run(const Command& c) { return exec->execute(c, kMapping); }

    std::vector<PostTarget> targets() const {
        std::vector<PostTarget> out;
        for (const auto& [e, t] : poster->log) out.push_back(t);
        return out;
    }
};

TEST_F(Background, ClickOnTextInsideAButtonPressesTheButtonWithoutPostingAnything) {
    app20->setHitTest(buttonText);
    auto out = run(Command::Click{30, 20});
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(rawValue(out.via), "ax-press");
    EXPECT_EQ(out.observed.at("role"), "AXButton");
    EXPECT_EQ(out.observed.at("title"), "OK");
    EXPECT_EQ(out.cursor, (Point{30.5, 20.5}));
    EXPECT_FALSE(out.planned.empty());
    EXPECT_EQ(button->performed(), (std::vector<std::string>{"AXPress"}));
    EXPECT_TRUE(poster->log.empty()) << "the user's pointer is not to be touched";
    EXPECT_EQ(exec->lastPID(), 20);
}

TEST_F(Background, TheAncestorWalkStopsAfterFourElements) {
    // Button > cell > cell > cell > static text: the button is the fifth element.
    Elem g1 = SimAccessibleElement::make(20, "AXCell"), g2 = SimAccessibleElement::make(20, "AXCell"),
         g3 = SimAccessibleElement::make(20, "AXCell"), deep = SimAccessibleElement::make(20, "AXStaticText");
    for (auto& e : {g1, g2, g3, deep}) e->setFrame(Rect(20, 15, 40, 20));
    button->addChild(g1);
    g1->addChild(g2);
    g2->addChild(g3);
    g3->addChild(deep);
    app20->setHitTest(deep);
    auto out = run(Command::Click{30, 20});
    EXPECT_EQ(rawValue(out.via), "pid-events");
    EXPECT_TRUE(button->performed().empty());

    app20->setHitTest(g3);  // now the button is the fourth
    out = run(Command::Click{30, 20});
    EXPECT_EQ(rawValue(out.via), "ax-press");
}

TEST_F(Background, ClicksThatAccessibilityCannotTakeArePostedToTheProcess) {
    struct Case {
        const char* name;
        Command command;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"press fails", Command::Click{30, 20}, [&] { button->setActions({"AXPress"}, false); }},
        {"no press action", Command::Click{30, 20}, [&] { button->setActions({"AXShowMenu"}); }},
        {"field refuses focus", Command::Click{50, 110},
         [&] { field->setSettable("AXFocused", Behaviour::fail); }},
        {"field takes no focus", Command::Click{50, 110},
         [&] { field->setSettable("AXFocused", Behaviour::succeedWithoutChange); }},
        {"double click", Command::Double{30, 20}, [] {}},
        {"right click", Command::Click{30, 20, MouseButton::right, 1}, [] {}},
        {"preferAX off", Command::Click{30, 20}, [&] { exec->setPreferAX(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        app20->setHitTest(c.command.as<Command::Click>() && c.command.as<Command::Click>()->y == 110
                              ? AccessibleElementPtr(field)
                              : AccessibleElementPtr(buttonText));
        c.script();
        auto out = run(c.command);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(rawValue(out.via), "pid-events");
        EXPECT_EQ(out.observed.at("pid"), "20");
        ASSERT_FALSE(poster->log.empty());
        for (const auto& t : targets()) EXPECT_EQ(t, PostTarget::process(20));
        if (c.command.as<Command::Double>() || c.command.as<Command::Click>()->button == MouseButton::right) {
            EXPECT_TRUE(button->performed().empty());
        }
    }
}

TEST_F(Background, ClickOnATextFieldFocusesItAndTypingThenGoesThere) {
    field->setSettable("AXFocused", Behaviour::store).setSettable("AXSelectedText", Behaviour::store);
    app20->setHitTest(field).setAttr("AXFocusedUIElement", AccessibleElementPtr(field));
    auto out = run(Command::Click{50, 110});
    EXPECT_EQ(rawValue(out.via), "ax-focus");
    EXPECT_EQ(out.observed.at("focused"), "true");
    EXPECT_EQ(out.observed.at("title"), "Name");
    ASSERT_TRUE(paths.background->lastFocused());
    EXPECT_EQ(*paths.background->lastFocused(), AXNode(field));

    // The application no longer reports a focused element: the remembered one is used.
    app20->removeAttr("AXFocusedUIElement");
    out = run(Command::Type{"hi"});
    EXPECT_EQ(rawValue(out.via), "ax-insert");
    EXPECT_EQ(out.observed.at("value"), "hi");
    EXPECT_TRUE(poster->log.empty());
}

TEST_F(Background, TypingInsertsAtTheSelectionThenSetsTheValueThenPosts) {
    struct Case {
        const char* name;
        Behaviour selected, value;
        std::string via;
        std::vector<std::string> sets;
    };
    const Case cases[] = {
        {"insertion", Behaviour::store, Behaviour::store, "ax-insert", {"AXSelectedText"}},
        {"insertion without effect",
         Behaviour::succeedWithoutChange,
         Behaviour::store,
         "ax-value",
         {"AXSelectedText", "AXValue"}},
        {"insertion refused", Behaviour::fail, Behaviour::store, "ax-value", {"AXSelectedText", "AXValue"}},
        {"nothing takes",
         Behaviour::succeedWithoutChange,
         Behaviour::succeedWithoutChange,
         "pid-events",
         {"AXSelectedText", "AXValue"}},
    };
    const std::string longText(250, 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        field->setAttr("AXValue", std::string("ab"))
            .setSettable("AXSelectedText", c.selected)
            .setSettable("AXValue", c.value);
        app20->setAttr("AXFocusedUIElement", AccessibleElementPtr(field));
        exec->setLastPID(20);
        nanos += 1'000'000;
        auto out = run(Command::Type{longText});
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(rawValue(out.via), c.via);
        EXPECT_EQ(field->setCalls(), c.sets);
        if (c.via == "pid-events") {
            EXPECT_FALSE(poster->log.empty());
            for (const auto& t : targets()) EXPECT_EQ(t, PostTarget::process(20));
        } else {
            EXPECT_TRUE(poster->log.empty());
            EXPECT_EQ(out.observed.at("value"), "ab" + longText) << "the whole value, not a summary's";
            EXPECT_EQ(out.postedAt, clock.now());
        }
    }
}

TEST_F(Background, SecureFieldsAreNeverTypedIntoThroughAccessibility) {
    Elem bySubrole = SimAccessibleElement::make(20, "AXTextField");
    bySubrole->setAttr("AXSubrole", std::string("AXSecureTextField"));
    Elem byRole = SimAccessibleElement::make(20, "AXSecureTextField");
    for (const Elem& secure : {bySubrole, byRole}) {
        secure->setSettable("AXSelectedText", Behaviour::store).setSettable("AXValue", Behaviour::store);
        secure->setAttr("AXValue", std::string("hunter2"));
        app20->setAttr("AXFocusedUIElement", AccessibleElementPtr(secure));
        exec->setLastPID(20);
        poster->log.clear();
        auto out = run(Command::Type{"pw"});
        EXPECT_EQ(rawValue(out.via), "pid-events");
        EXPECT_TRUE(secure->setCalls().empty());
        EXPECT_EQ(out.observed.count("value"), 0u) << "a password is never reported";
        ASSERT_FALSE(poster->log.empty());
        EXPECT_EQ(poster->log.front().first.kind, OSEvent::Kind::unicode);
    }
}

TEST_F(Background, TypingSkipsElementsThatAreNotTextOrBelongElsewhere) {
    Elem foreign = SimAccessibleElement::make(30, "AXTextField");
    foreign->setSettable("AXSelectedText", Behaviour::store);
    for (const AccessibleElementPtr& focused :
         {AccessibleElementPtr(button), AccessibleElementPtr(foreign)}) {
        app20->setAttr("AXFocusedUIElement", focused);
        exec->setLastPID(20);
        poster->log.clear();
        auto out = run(Command::Type{"a"});
        EXPECT_EQ(rawValue(out.via), "pid-events");
        EXPECT_TRUE(foreign->setCalls().empty());
        EXPECT_EQ(targets(), std::vector<PostTarget>(poster->log.size(), PostTarget::process(20)));
    }
}

TEST_F(Background, ReturnAndEscapeUseTheFocusedElementsActionsOtherKeysArePosted) {
    field->setActions({"AXConfirm", "AXCancel"});
    app20->setAttr("AXFocusedUIElement", AccessibleElementPtr(field));
    exec->setLastPID(20);
    for (const char* key : {"return", "escape"}) {
        auto out = run(Command::Press{{key}});
        EXPECT_EQ(rawValue(out.via), "ax-confirm") << key;
        EXPECT_EQ(out.observed.at("role"), "AXTextField");
    }
    EXPECT_EQ(field->performed(), (std::vector<std::string>{"AXConfirm", "AXCancel"}));
    EXPECT_TRUE(poster->log.empty());

    auto out = run(Command::Press{{"a"}});
    EXPECT_EQ(rawValue(out.via), "pid-events");
    EXPECT_EQ(out.observed.at("pid"), "20");
    EXPECT_EQ(out.observed.at("title"), "Name");  // the focused element's summary
    EXPECT_EQ(targets(), (std::vector<PostTarget>{PostTarget::process(20), PostTarget::process(20)}));

    field->setActions({"AXCancel"});
    poster->log.clear();
    out = run(Command::Press{{"return"}});
    EXPECT_EQ(rawValue(out.via), "pid-events");
    EXPECT_FALSE(poster->log.empty());
}

TEST_F(Background, OnlyThreeShortcutsGoToTheSystemAndNeverWhenBound) {
    desktop->setFrontmost(30);
    using Keys = std::vector<std::string>;
    for (const Keys& keys : {Keys{"cmd", "space"}, Keys{"space", "cmd"}, Keys{"cmd", "tab"},
                             Keys{"tab", "shift", "cmd"}, Keys{"cmd", "space", "cmd"}}) {
        poster->log.clear();
        auto out = run(Command::Press{keys});
        EXPECT_EQ(rawValue(out.via), "system-shortcut") << keys.front();
        ASSERT_FALSE(poster->log.empty());
        for (const auto& t : targets()) EXPECT_TRUE(t.isSystem());
    }
    poster->log.clear();
    auto out = run(Command::Press{{"cmd", "shift", "space"}});
    EXPECT_EQ(rawValue(out.via), "pid-events");
    for (const auto& t : targets()) EXPECT_EQ(t, PostTarget::process(30));  // the front application

    make("Jot");
    poster->log.clear();
    out = run(Command::Press{{"cmd", "tab"}});
    EXPECT_EQ(rawValue(out.via), "pid-events");
    for (const auto& t : targets()) EXPECT_EQ(t, PostTarget::process(20));
}

TEST_F(Background, HeldInputBindsToOneProcessUntilReleased) {
    desktop->setFrontmost(20);
    auto out = run(Command::Hold{"shift"});
    EXPECT_EQ(rawValue(out.via), "pid-events");
    EXPECT_EQ(exec->held().keys, (std::vector<std::string>{"shift"}));
    poster->log.clear();

    out = run(Command::Click{700, 100});  // over Pad's window
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "target_changed");
    EXPECT_EQ(rawValue(out.via), "none");
    EXPECT_FALSE(out.postedAt);
    ASSERT_EQ(poster->log.size(), 1u);
    EXPECT_EQ(poster->log[0].first.kind, OSEvent::Kind::keyUp);
    EXPECT_EQ(poster->log[0].second, PostTarget::process(20));
    EXPECT_TRUE(exec->held().isEmpty());
    EXPECT_EQ(exec->lastPID(), 20);

    poster->log.clear();
    out = run(Command::Click{700, 100});
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(rawValue(out.via), "pid-events");
    EXPECT_EQ(exec->lastPID(), 30);
    for (const auto& t : targets()) EXPECT_EQ(t, PostTarget::process(30));
}

TEST_F(Background, NoProcessToActOn) {
    // Nothing under the point, nothing remembered, nothing in front.
    auto out = run(Command::Click{700, 900});
    EXPECT_EQ(out.error, "no_target_app");
    EXPECT_EQ(rawValue(out.via), "none");
    EXPECT_EQ(out.cursor, (Point{700.5, 900.5}));
    // A bound target that is not running: nothing else is tried.
    make("Writer");
    out = run(Command::Click{30, 20});
    EXPECT_EQ(out.error, "no_target_app");
    out = run(Command::Type{"x"});
    EXPECT_EQ(out.error, "no_target_app");
    EXPECT_TRUE(poster->log.empty());
    // An application that has quit is no longer the remembered one.
    make(std::nullopt);
    exec->setLastPID(20);
    desktop->quitApp(20);
    out = run(Command::Type{"x"});
    EXPECT_EQ(out.error, "no_target_app");
}

TEST_F(Background, InspectReadsTheElementUnderThePoint) {
    auto out = run(Command::Inspect{0, 0, 60, 40});  // nothing scripted at the point
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(rawValue(out.via), "ax-read");
    EXPECT_TRUE(out.observed.empty());
    app20->setHitTest(button);
    out = run(Command::Inspect{0, 0, 60, 40});
    EXPECT_EQ(out.observed.at("title"), "OK");
    EXPECT_EQ(out.cursor, (Point{30.5, 20.5}));
    // Without a mapping there is no point to inspect.
    out = exec->execute(Command::Inspect{0, 0, 60, 40}, std::nullopt);
    EXPECT_EQ(out.error, "no_target_app");
}

TEST_F(Background, WaitSleepsAndTalkPostsNothing) {
    double before = clock.now();
    auto out = run(Command::Wait{500});
    EXPECT_EQ(rawValue(out.via), "noop");
    EXPECT_EQ(slept, (std::vector<int64_t>{500}));
    EXPECT_GE(*out.postedAt, before + 0.5);
    for (const Command& c : {Command(Command::Say{"hi"}), Command(Command::Note{"n"}),
                             Command(Command::Done{"d"}), Command(Command::TaskDone{1})}) {
        out = run(c);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(rawValue(out.via), "noop");
        EXPECT_FALSE(out.cursor);
    }
    EXPECT_TRUE(poster->log.empty());
}

TEST_F(Background, APostingFailureFailsWithThePostersTextAndLetsGo) {
    desktop->setFrontmost(20);
    ASSERT_TRUE(run(Command::Hold{"shift"}).ok);
    poster->failAt = poster->count + 2;
    exec->setPreferAX(false);
    auto out = run(Command::Click{30, 20});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "no permission to post events (Accessibility)");
    EXPECT_EQ(rawValue(out.via), "none");
    EXPECT_FALSE(out.postedAt);
    EXPECT_TRUE(exec->held().isEmpty());
    // The system-shortcut path fails the same way.
    poster->failAt = poster->count + 1;
    out = run(Command::Press{{"cmd", "tab"}});
    EXPECT_EQ(out.error, "no permission to post events (Accessibility)");
    EXPECT_EQ(rawValue(out.via), "none");
}

}  // namespace
}  // namespace taluvar
