#include "client/act/Executor.h"

#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/apps/Apps.h"
#include "client/input/KeyboardLayout.h"
#include "client/input/NativeEventPoster.h"
#include "client/input/RecordingPoster.h"
#include "client/platform/OwnWindows.h"
#include "client/runtime/SerialQueue.h"

namespace taluvar {
namespace {

// A session clock that reads 12.5 seconds.
SessionClock fixedClock() {
    return SessionClock(0, [] { return uint64_t{12'500'000'000}; });
}

Mapping screenMapping() {
    return Mapping(1280, 800, DisplayGeometry{1, 0, 0, 1280, 800, 1});
}

std::vector<std::string> described(const std::vector<OSEvent>& events) {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.describe());
    return out;
}

// Fails the nth post (1-based) the way a key the layout lacks fails.
class FailingPoster final : public EventPoster {
  public:
    explicit FailingPoster(int failAt) : m_failAt(failAt) {}
    void post(const OSEvent& event, const PostTarget& target) override {
        if (++m_calls == m_failAt) throw PostError::createFailed(std::string(rawValue(event.kind)));
        log.emplace_back(event, target);
    }
    std::vector<std::pair<OSEvent, PostTarget>> log;

  private:
    int m_failAt;
    int m_calls = 0;
};

TEST(Executor, APointerCommandWithoutAMappingFailsInEveryMode) {
    SessionClock clock = fixedClock();
    for (InputMode mode : allInputModes) {
        auto poster = std::make_shared<RecordingPoster>();
        Executor ex(mode, std::nullopt, poster, clock);
        ex.setLastPID(7);
        (void)ex.execute(Command::Hold{"shift"}, std::nullopt);
        HeldState before = ex.held();
        size_t logged = poster->log().size();
        ExecOutcome out = ex.execute(Command::Click{10, 20}, std::nullopt);
        EXPECT_FALSE(out.ok) << rawValue(mode);
        EXPECT_EQ(out.error, "no_frame_mapping");
        EXPECT_EQ(rawValue(out.via), "none");
        EXPECT_TRUE(out.planned.empty());
        EXPECT_FALSE(out.cursor);
        EXPECT_FALSE(out.postedAt);
        EXPECT_EQ(ex.held(), before);
        EXPECT_EQ(poster->log().size(), logged);
    }
}

// Held input is the execution queue's alone: a run from another thread would race it.
TEST(Executor, DryRunRecordsAndNamesThePath) {
    SessionClock clock = fixedClock();
    Executor ex(InputMode::dryRun, std::nullopt, nullptr, clock);
    EXPECT_EQ(ex.inputBackend(), "none");
    auto& log = dynamic_cast<RecordingPoster&>(ex.poster()).log();

    ExecOutcome wait = ex.execute(Command::Wait{200}, std::nullopt);
    EXPECT_TRUE(wait.ok);
    EXPECT_EQ(rawValue(wait.via), "noop");
    EXPECT_EQ(wait.postedAt, 12.5);
    EXPECT_EQ(described(wait.planned), (std::vector<std::string>{"sleep(200ms)"}));

    ExecOutcome move = ex.execute(Command::Move{640, 400}, screenMapping());
    EXPECT_EQ(rawValue(move.via), "dry-run");
    EXPECT_EQ(move.cursor, (Point{640.5, 400.5}));

    ExecOutcome type = ex.execute(Command::Type{"hi"}, std::nullopt);
    EXPECT_EQ(rawValue(type.via), "dry-run");
    EXPECT_FALSE(type.cursor);

    ExecOutcome open = ex.execute(Command::Open{"Files"}, std::nullopt);
    EXPECT_TRUE(open.ok);
    EXPECT_EQ(rawValue(open.via), "dry-run");
    EXPECT_EQ(open.observed, (std::map<std::string, std::string>{{"open", "Files"}}));
    EXPECT_FALSE(open.cursor);

    (void)ex.execute(Command::Hold{"shift"}, std::nullopt);
    EXPECT_EQ(ex.held().keys, (std::vector<std::string>{"shift"}));
    size_t logged = log.size();
    for (auto& [event, target] : log) EXPECT_EQ(target, PostTarget::system());
    EXPECT_EQ(ex.releaseAll().released, (std::vector<std::string>{"shift"}));
    EXPECT_EQ(log.size(), logged);
    EXPECT_TRUE(ex.held().isEmpty());
    EXPECT_TRUE(ex.releaseAll().released.empty());
}

struct DriveFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    SessionClock clock = fixedClock();
    std::vector<std::chrono::milliseconds> sleeps;
    std::shared_ptr<NativeEventPoster> poster = std::make_shared<NativeEventPoster>(
        p.input, p.windows, [this]() -> std::optional<Point> { return desktop->pointer(); }, p.keyboardLayout,
        [this](std::chrono::milliseconds ms) { sleeps.push_back(ms); });

    void SetUp() override {
        desktop->setDisplays({{1, Rect(0, 0, 1280, 800), DisplayMode{1280, 1280}}}, 1);
        desktop->setLayouts(sim::usLayout(), sim::usLayout());
    }
    std::vector<InjectedEvent> injected() {
        std::vector<InjectedEvent> out;
        for (auto& [e, t] : desktop->injected()) out.push_back(e);
        return out;
    }
};

TEST_F(DriveFixture, AClickIsPostedToTheSystemAtTheMappedPoint) {
    Executor ex(InputMode::drive, std::nullopt, poster, clock);
    EXPECT_EQ(ex.inputBackend(), "cgevent");
    ExecOutcome out =
        ex.execute(Command::Click{100, 50}, Mapping(640, 400, DisplayGeometry{1, 0, 0, 1280, 800, 1}));
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(rawValue(out.via), "hid-events");
    EXPECT_EQ(out.postedAt, 12.5);
    EXPECT_EQ(out.cursor, (Point{201, 101}));
    auto events = desktop->injected();
    ASSERT_EQ(events.size(), out.planned.size());
    for (auto& [e, target] : events) {
        EXPECT_EQ(target, PostTarget::system());
        EXPECT_EQ(e.point, (Point{201, 101}));
    }
    EXPECT_EQ(events.back().first.kind, InjectedEvent::Kind::mouseUp);
    EXPECT_EQ(ex.postedCount(), int64_t(out.planned.size()));
    EXPECT_TRUE(ex.held().isEmpty());

    ExecOutcome note = ex.execute(Command::Note{"x"}, std::nullopt);
    EXPECT_TRUE(note.ok);
    EXPECT_EQ(rawValue(note.via), "noop");
    EXPECT_EQ(note.postedAt, 12.5);

    ExecOutcome wait = ex.execute(Command::Wait{50}, std::nullopt);
    EXPECT_EQ(rawValue(wait.via), "hid-events");
    EXPECT_EQ(sleeps.back(), std::chrono::milliseconds(50));
}

TEST_F(DriveFixture, ABoundTargetRefusesPointerActionsOffItsWindows) {
    Executor ex(InputMode::drive, std::string("Jot"), poster, clock);
    std::optional<std::vector<StackedWindow>> stack = std::vector<StackedWindow>{
        {100, 100, 200, 200, false, "Chat"},  // in front of the target
        {50, 50, 100, 100, false, ""},
        {0, 0, 400, 400, true, "Jot"},
        {500, 0, 300, 300, true, "Jot"},
    };
    ex.setWindowStack([&] { return stack; });
    struct Case {
        int64_t x, y;
        std::optional<std::string> error, note;
    };
    const std::string gap =
        "off_target_window: that point is not on a visible part of Jot's windows (a gap or the border around "
        "them); aim inside a visible part of the app";
    const std::string blocked = "off_target_window: blocked by another app's window";
    for (const Case& c : std::vector<Case>{{150, 150, blocked, "Blocked by Chat"},
                                           {60, 60, blocked, "Blocked by another window"},
                                           {450, 100, gap, std::nullopt},
                                           {350, 350, std::nullopt, std::nullopt},
                                           {600, 100, std::nullopt, std::nullopt}}) {
        desktop->clearLogs();
        ExecOutcome out = ex.execute(Command::Click{c.x, c.y}, screenMapping());
        EXPECT_EQ(out.ok, !c.error) << c.x << "," << c.y;
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.localNote, c.note);
        if (c.error) {
            EXPECT_EQ(rawValue(out.via), "none");
            EXPECT_FALSE(out.postedAt);
            EXPECT_TRUE(desktop->injected().empty());
            EXPECT_FALSE(out.planned.empty());
        }
        EXPECT_TRUE(ex.held().isEmpty());
    }

    // Key presses are never tested against windows.
    desktop->clearLogs();
    stack = std::vector<StackedWindow>{};
    EXPECT_TRUE(ex.execute(Command::Press{{"cmd", "t"}}, std::nullopt).ok);
    EXPECT_FALSE(desktop->injected().empty());

    // No running target: pointer actions give no_target_app, typing goes ahead.
    stack.reset();
    ExecOutcome click = ex.execute(Command::Click{350, 350}, screenMapping());
    EXPECT_EQ(click.error, "no_target_app");
    EXPECT_EQ(click.cursor, (Point{350.5, 350.5}));
    EXPECT_TRUE(ex.execute(Command::Type{"ok"}, std::nullopt).ok);
}

TEST_F(DriveFixture, TheDefaultStackComesFromTheWindowListAndOwnWindows) {
    desktop->setCurrentPid(1000);
    desktop->addRunningApp({20, "org.example.jot", "Jot", "/usr/bin/jot", "/apps/jot.desktop"});
    desktop->addWindowFront({1, 20, "Jot", Rect(0, 0, 800, 600), 0, 1.0});
    desktop->addWindowFront({2, 30, "Ghost", Rect(0, 0, 100, 100), 0, 0.0});  // fully transparent
    desktop->addWindowFront({3, 1000, "Noravel", Rect(0, 0, 1280, 800), 0, 1.0});
    desktop->addWindowFront({4, 31, std::nullopt, Rect(700, 500, 50, 50), 0, 1.0});
    auto ownWindows = std::make_shared<OwnWindows>();
    ownWindows->set(3, true);  // the click-through overlay
    ownWindows->setTakingClicks({Rect(300, 300, 40, 40)});
    auto apps = std::make_shared<Apps>(*p.workspace, *p.windows, 1000);
    Executor ex(InputMode::drive, std::string("Jot"), poster, clock);
    ex.setOwnPID(1000);
    ex.setDesktop(apps, p.windows, p.displays, ownWindows);
    EXPECT_TRUE(ex.execute(Command::Click{50, 50}, screenMapping()).ok);
    ExecOutcome own = ex.execute(Command::Click{310, 310}, screenMapping());
    EXPECT_EQ(own.localNote, "Blocked by Noravel");
    ExecOutcome unnamed = ex.execute(Command::Click{710, 510}, screenMapping());
    EXPECT_EQ(unnamed.localNote, "Blocked by another window");
    EXPECT_EQ(ex.execute(Command::Click{900, 700}, screenMapping())
                  .error.value_or("")
                  .rfind("off_target_window: that point", 0),
              0u);

    desktop->failWindowList(PlatformError{"no list"});
    EXPECT_EQ(ex.execute(Command::Click{50, 50}, screenMapping())
                  .error.value_or("")
                  .rfind("off_target_window: that point", 0),
              0u);
    desktop->quitApp(20);
    EXPECT_EQ(ex.execute(Command::Click{50, 50}, screenMapping()).error, "no_target_app");
}

TEST(Executor, AFailureOnTheThirdOfFiveEventsReleasesEverything) {
    SessionClock clock = fixedClock();
    auto poster = std::make_shared<FailingPoster>(4);
    Executor ex(InputMode::drive, std::nullopt, poster, clock);
    // An earlier command holds cmd; the failing plan is the next batch.
    ex.postAll({OSEvent(OSEvent::Kind::keyDown, std::nullopt, std::nullopt, MouseButton::left, 1, "cmd")},
               PostTarget::system());
    std::vector<OSEvent> five = {
        OSEvent(OSEvent::Kind::keyDown, std::nullopt, std::nullopt, MouseButton::left, 1, "shift"),
        OSEvent(OSEvent::Kind::sleep, std::nullopt, std::nullopt, MouseButton::left, 1, std::nullopt, 0,
                std::nullopt, 0, 0, 10),
        OSEvent(OSEvent::Kind::mouseDown, 5.0, 6.0),
        OSEvent(OSEvent::Kind::mouseUp, 5.0, 6.0),
        OSEvent(OSEvent::Kind::keyUp, std::nullopt, std::nullopt, MouseButton::left, 1, "shift"),
    };
    // Calls: cmd down (1), shift down (2), sleep (3), mouse down fails (4).
    try {
        ex.postAll(five, PostTarget::system());
        FAIL() << "the post should fail";
    } catch (const PostError& e) {
        EXPECT_EQ(e.description(), "could not create mouse_down event");
    }
    EXPECT_EQ(ex.postedCount(), 2);
    EXPECT_TRUE(ex.held().isEmpty());
    EXPECT_TRUE(ex.heldBoard()->read().empty());
    // The release let go of shift, then cmd, last pressed first.
    std::vector<std::string> released;
    for (auto it = poster->log.begin() + 3; it != poster->log.end(); ++it)
        released.push_back(it->first.describe());
    EXPECT_EQ(released, (std::vector<std::string>{"key_up(shift=0x38) flags=0x100000", "key_up(cmd=0x37)"}));

    // Through execute: the outcome carries the poster's text.
    auto poster2 = std::make_shared<FailingPoster>(2);
    Executor ex2(InputMode::drive, std::nullopt, poster2, clock);
    ExecOutcome out = ex2.execute(Command::Click{1, 1}, screenMapping());
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(rawValue(out.via), "hid-events");
    EXPECT_FALSE(out.postedAt);
    EXPECT_EQ(out.error.value_or("").rfind("could not create ", 0), 0u);
    EXPECT_TRUE(ex2.held().isEmpty());
}

TEST(Executor, HeldInputIsReleasedWhereItWentDown) {
    SessionClock clock = fixedClock();
    auto poster = std::make_shared<RecordingPoster>();
    Executor ex(InputMode::background, std::nullopt, poster, clock);
    auto keyDown = [](std::string k) {
        return OSEvent(OSEvent::Kind::keyDown, std::nullopt, std::nullopt, MouseButton::left, 1,
                       std::move(k));
    };
    ex.postAll({keyDown("shift")}, PostTarget::system());
    ex.postAll({keyDown("a"), OSEvent(OSEvent::Kind::mouseDown, 3.0, 4.0, MouseButton::right)},
               PostTarget::process(7));
    ex.setLastPID(42);
    HeldInput board = ex.heldBoard()->read();
    EXPECT_EQ(board.keys,
              (std::vector<HeldInput::Key>{{"shift", PostTarget::system()}, {"a", PostTarget::process(7)}}));
    ASSERT_TRUE(board.button);
    EXPECT_EQ(board.button->target, PostTarget::process(7));
    EXPECT_EQ(board.button->point, (Point{3, 4}));
    poster->clear();
    EXPECT_EQ(ex.releaseAll().released, (std::vector<std::string>{"mouse_right", "shift", "a"}));
    std::vector<std::pair<std::string, PostTarget>> released;
    for (auto& [e, t] : poster->log()) released.emplace_back(e.describe(), t);
    ASSERT_EQ(released.size(), 3u);
    EXPECT_EQ(released[0].second, PostTarget::process(7));
    EXPECT_EQ(released[1],
              (std::pair<std::string, PostTarget>{"key_up(a=0x00) flags=0x20000", PostTarget::process(7)}));
    EXPECT_EQ(released[2], (std::pair<std::string, PostTarget>{"key_up(shift=0x38)", PostTarget::system()}));
    EXPECT_TRUE(ex.heldBoard()->read().empty());
}

TEST_F(DriveFixture, PostingWithoutInjectionRightsOrARejectedBatchFails) {
    Executor ex(InputMode::drive, std::nullopt, poster, clock);
    (void)ex.execute(Command::Hold{"shift"}, std::nullopt);
    desktop->failCall("inject", PlatformError{"no XTEST"});
    ExecOutcome out = ex.execute(Command::Click{1, 1}, screenMapping());
    EXPECT_EQ(out.error, "no permission to post events (Accessibility)");
    EXPECT_TRUE(ex.held().isEmpty());
    desktop->failCall("inject", std::nullopt);

    // A default drive executor has nothing to inject with.
    Executor bare(InputMode::drive, std::nullopt, nullptr, clock);
    EXPECT_EQ(bare.execute(Command::Press{{"a"}}, std::nullopt).error,
              "no permission to post events (Accessibility)");
}

// An injector whose batch is turned down when it is synced.
class RejectingInjector final : public InputInjector {
  public:
    bool canInject() const override { return true; }
    PlatformStatus inject(const InjectedEvent& e, const PostTarget& t) override {
        events.emplace_back(e, t);
        return {};
    }
    PlatformStatus sync() override {
        if (reject) return PlatformError{"Input failed: X error BadValue (request 132.2, value 0)."};
        return {};
    }
    bool reject = true;
    std::vector<std::pair<InjectedEvent, PostTarget>> events;
};

TEST(Executor, ARejectedBatchIsAPostErrorAndLetsGo) {
    SessionClock clock = fixedClock();
    auto injector = std::make_shared<RejectingInjector>();
    auto poster = std::make_shared<NativeEventPoster>(
        injector, nullptr,
        [] {
            return std::optional<Point>(Point{0, 0});
        },
        std::make_shared<KeyboardLayout>(), [](std::chrono::milliseconds) {});
    Executor ex(InputMode::drive, std::nullopt, poster, clock);
    ExecOutcome out = ex.execute(Command::Hold{"shift"}, std::nullopt);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "events were rejected: Input failed: X error BadValue (request 132.2, value 0).");
    EXPECT_TRUE(ex.held().isEmpty());
    ASSERT_EQ(injector->events.size(), 2u);
    EXPECT_EQ(injector->events[1].first.kind, InjectedEvent::Kind::keyUp);
}

// An injector that turns down every event with one message and still may inject.
class RefusingInjector final : public InputInjector {
  public:
    explicit RefusingInjector(std::string message) : m_message(std::move(message)) {}
    bool canInject() const override { return true; }
    PlatformStatus inject(const InjectedEvent&, const PostTarget&) override {
        return PlatformError{m_message};
    }

  private:
    std::string m_message;
};

TEST(Executor, TheInjectorsOwnMessageReachesTheResult) {
    SessionClock clock = fixedClock();
    struct Case {
        Command command;
        std::string message;
        std::string error;
    };
    const Case cases[] = {
        {Command::Type{"\u00e9"}, "The keyboard map has no spare key to type with.",
         "could not create unicode event: The keyboard map has no spare key to type with."},
        {Command::Type{"\uFFFE"}, "No keysym for U+FFFE.",
         "could not create unicode event: No keysym for U+FFFE."},
        {Command::Type{"a\tb"}, "No X key at key code 48.",
         "could not create unicode event: No X key at key code 48."},
        {Command::Press{{"fn"}}, "No X key at key code 63.",
         "could not create key_down event: No X key at key code 63."},
        {Command::Click{10, 10}, "Process 7 has no window on screen.",
         "could not create mouse_move event: Process 7 has no window on screen."},
        {Command::HoldMouse{MouseButton::left}, "Window 5 is gone.",
         "could not create mouse_down event: Window 5 is gone."},
        {Command::Scroll{10, 10, 0, 40}, "The X display \":99\" has no XTEST extension.",
         "could not create mouse_move event: The X display \":99\" has no XTEST extension."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto poster = std::make_shared<NativeEventPoster>(
            std::make_shared<RefusingInjector>(c.message), nullptr, [] { return std::optional<Point>(); },
            std::make_shared<KeyboardLayout>(), [](std::chrono::milliseconds) {});
        Executor ex(InputMode::drive, std::nullopt, poster, clock);
        ExecOutcome out = ex.execute(c.command, screenMapping());
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
    }
}

// An injector on a display that has gone away: nothing goes through, not even a sync.
class GoneDisplayInjector final : public InputInjector {
  public:
    bool canInject() const override { return false; }
    PlatformStatus inject(const InjectedEvent&, const PostTarget&) override { return gone(); }
    PlatformStatus sync() override { return gone(); }

  private:
    static PlatformError gone() { return PlatformError{"The X display \":99\" is gone."}; }
};

TEST(Executor, ACommandWithNothingToPostAnswersNoopOnAFailingDisplay) {
    SessionClock clock = fixedClock();
    auto gone = std::make_shared<NativeEventPoster>(
        std::make_shared<GoneDisplayInjector>(), nullptr, [] { return std::optional<Point>(); },
        std::make_shared<KeyboardLayout>(), [](std::chrono::milliseconds) {});
    Executor failing(InputMode::drive, std::nullopt, gone, clock);
    Executor bare(InputMode::drive, std::nullopt, nullptr, clock);  // no injector at all
    for (Executor* ex : {&failing, &bare}) {
        for (const Command& c : {Command(Command::Note{"x"}), Command(Command::Say{"hello"}),
                                 Command(Command::Done{"ok"}), Command(Command::Inspect{10, 10, 0, 0})}) {
            ExecOutcome out = ex->execute(c, screenMapping());
            SCOPED_TRACE(c.verb());
            EXPECT_TRUE(out.ok) << out.error.value_or("");
            EXPECT_EQ(rawValue(out.via), "noop");
            EXPECT_EQ(out.postedAt, 12.5);
            EXPECT_TRUE(out.planned.empty());
        }
        // What has events to post still says it cannot.
        EXPECT_EQ(ex->execute(Command::Press{{"a"}}, std::nullopt).error,
                  "no permission to post events (Accessibility)");
    }
}

TEST_F(DriveFixture, TextIsTypedInRunsSplitAtLineFeedsAndTabs) {
    poster->post(OSEvent(OSEvent::Kind::unicode, std::nullopt, std::nullopt, MouseButton::left, 1,
                         std::nullopt, 0, std::string("ab\ncd\r\ne\tf")),
                 PostTarget::system());
    auto events = injected();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, InjectedEvent::Kind::text);
    EXPECT_EQ(events[0].text, u"ab");
    EXPECT_EQ(events[1].kind, InjectedEvent::Kind::keyDown);
    EXPECT_EQ(events[1].keyCode, 36);
    EXPECT_EQ(events[2].kind, InjectedEvent::Kind::keyUp);
    // CR LF is one character: it stays in the run whole, so the injector types
    // it as one Return rather than a Return for the CR and another for the LF.
    EXPECT_EQ(events[3].text, u"cd\r\ne");
    EXPECT_EQ(events[4].keyCode, 48);
    EXPECT_EQ(events[6].text, u"f");
    // A pause after each run and each control key.
    EXPECT_EQ(sleeps, std::vector<std::chrono::milliseconds>(5, NativeEventPoster::typingPause));

    // A lone CR stays in the run too; an LF after it in a later text is its own Return.
    desktop->clearLogs();
    poster->post(OSEvent(OSEvent::Kind::unicode, std::nullopt, std::nullopt, MouseButton::left, 1,
                         std::nullopt, 0, std::string("x\r\n\ny")),
                 PostTarget::system());
    events = injected();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].text, u"x\r\n");
    EXPECT_EQ(events[1].keyCode, 36);
    EXPECT_EQ(events[3].text, u"y");
    sleeps.clear();

    desktop->clearLogs();
    sleeps.clear();
    poster->post(OSEvent(OSEvent::Kind::unicode, std::nullopt, std::nullopt, MouseButton::left, 1,
                         std::nullopt, 0, std::string("")),
                 PostTarget::system());
    EXPECT_TRUE(injected().empty());
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(DriveFixture, AScrollGoesOutInLinesAtTheResolvedPoint) {
    // A planned dy of -3 scrolls three lines down, a dx of -2 two lines right.
    poster->post(OSEvent(OSEvent::Kind::scroll, 30.0, 40.0, MouseButton::left, 1, std::nullopt, 0,
                         std::nullopt, -2, -3),
                 PostTarget::system());
    poster->post(OSEvent(OSEvent::Kind::scroll, 30.0, 40.0, MouseButton::left, 1, std::nullopt, 0,
                         std::nullopt, 0, -3),
                 PostTarget::system());
    auto events = injected();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InjectedEvent::Kind::scroll);
    EXPECT_EQ(events[0].point, (Point{30, 40}));
    EXPECT_EQ(events[0].scrollLinesY, -3);
    EXPECT_EQ(events[0].scrollLinesX, 2);
    EXPECT_EQ(events[1].scrollLinesX, 0);

    // The brain's positive pixels scroll down and right; amounts beyond any
    // wheel are cut to what the injector can count.
    desktop->clearLogs();
    Executor ex(InputMode::drive, std::nullopt, poster, clock);
    ASSERT_TRUE(ex.execute(Command::Scroll{10, 10, 100, 100}, screenMapping()).ok);
    ASSERT_TRUE(ex.execute(Command::Scroll{10, 10, 0, INT64_MAX}, screenMapping()).ok);
    events = injected();
    ASSERT_EQ(events.size(), 4u);  // a move before each scroll
    EXPECT_LT(events[1].scrollLinesY, 0);
    EXPECT_GT(events[1].scrollLinesX, 0);
    EXPECT_EQ(events[3].scrollLinesY, -INT32_MAX);
}

TEST_F(DriveFixture, KeysUseTheLayoutAndKeepTheirDownCode) {
    desktop->setLayouts(sim::frenchLayout(), sim::usLayout());
    auto keyEvent = [](OSEvent::Kind k, std::string key) {
        return OSEvent(k, std::nullopt, std::nullopt, MouseButton::left, 1, std::move(key));
    };
    poster->post(keyEvent(OSEvent::Kind::keyDown, "a"), PostTarget::system());
    desktop->setLayouts(sim::usLayout(), sim::usLayout());
    poster->post(keyEvent(OSEvent::Kind::keyUp, "a"), PostTarget::system());
    poster->post(keyEvent(OSEvent::Kind::keyUp, "q"), PostTarget::system());
    auto events = injected();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].keyCode, 12);
    EXPECT_EQ(events[1].keyCode, 12);
    EXPECT_EQ(events[2].keyCode, 12);  // never down: resolved afresh, US q
    try {
        poster->post(keyEvent(OSEvent::Kind::keyDown, "\u00e9"), PostTarget::system());
        FAIL();
    } catch (const PostError& e) {
        EXPECT_EQ(e.description(), "could not create key_down event");
    }
}

TEST_F(DriveFixture, PositionlessMouseEventsGoToTheTargetsLastPoint) {
    desktop->setPointer({9, 9});
    desktop->addWindowFront({5, 77, "Jot", Rect(0, 0, 100, 100), 0, 1.0});
    desktop->addWindowFront({6, 77, "Jot", Rect(200, 0, 100, 100), 0, 1.0});
    poster->post(OSEvent(OSEvent::Kind::mouseDown), PostTarget::process(77));
    poster->post(OSEvent(OSEvent::Kind::mouseDown, 250.0, 50.0, MouseButton::right, 2),
                 PostTarget::process(77));
    poster->post(OSEvent(OSEvent::Kind::mouseUp), PostTarget::process(77));
    auto events = injected();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].point, (Point{9, 9}));
    EXPECT_EQ(events[0].window, 5);
    EXPECT_EQ(events[1].clickState, 2);
    EXPECT_EQ(events[1].button, PointerButton::right);
    EXPECT_EQ(events[2].point, (Point{250, 50}));
    EXPECT_EQ(events[2].window, 6);
    // Outside every window of the process: its front-most one.
    EXPECT_EQ(NativeEventPoster::windowID(*p.windows, 77, {150, 150}), 6);
    EXPECT_EQ(NativeEventPoster::windowID(*p.windows, 78, {50, 50}), std::nullopt);
}

TEST(ExecutorDeathTest, ACallOffItsQueueIsCaughtAndOneOnItRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SessionClock clock = fixedClock();
    SerialQueue queue("test.exec");
    Executor ex(InputMode::dryRun, std::nullopt, nullptr, clock);
    ex.confineTo(queue.threadId());

    ExecOutcome held;
    queue.sync([&] { held = ex.execute(Command::Hold{"shift"}, std::nullopt); });
    EXPECT_TRUE(held.ok);
    EXPECT_EQ(ex.held().names(), std::vector<std::string>{"shift"});

    const std::string caught = "the executor was used off its queue";
    EXPECT_DEATH((void)ex.execute(Command::Wait{10}, std::nullopt), caught);
    EXPECT_DEATH(ex.postAll({OSEvent(OSEvent::Kind::mouseDown, 5.0, 6.0)}, PostTarget::system()), caught);
    EXPECT_DEATH((void)ex.releaseAll(), caught);

    Executor::Release release;
    queue.sync([&] { release = ex.releaseAll(); });
    EXPECT_EQ(release.released, std::vector<std::string>{"shift"});
}

}  // namespace
}  // namespace taluvar
