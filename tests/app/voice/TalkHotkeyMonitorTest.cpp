#include "app/voice/TalkHotkeyMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/voice/TalkKeyWatcher.h"
#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "backends/sim/SimHotKeys.h"
#include "core/commands/Keys.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t rightOption = 61, leftOption = 58, rightCommand = 54, leftShift = 56, keyE = 14, keyA = 0;
constexpr uint64_t option = Keys::optionMask, shift = Keys::shiftMask, control = Keys::controlMask,
                   command = Keys::commandMask;

struct MonitorFixture : ::testing::Test {
    std::shared_ptr<sim::SimHotKeys> keys = std::make_shared<sim::SimHotKeys>();
    std::shared_ptr<sim::ManualScheduler> clock = std::make_shared<sim::ManualScheduler>();
    std::shared_ptr<sim::ManualDispatcher> main = std::make_shared<sim::ManualDispatcher>();
    std::vector<std::string> calls;

    std::unique_ptr<TalkHotkeyMonitor> make(TalkKey key, bool toggle = false, uint32_t code = 0,
                                            uint32_t mods = 0,
                                            const std::optional<JSONValue>& store = std::nullopt) {
        TalkHotkeyMonitor::Callbacks callbacks{[this] { calls.push_back("down"); },
                                               [this] { calls.push_back("up"); },
                                               [this] { calls.push_back("toggle"); }};
        return std::make_unique<TalkHotkeyMonitor>(*keys, MainTimers{clock, main}, key, code, mods, toggle,
                                                   callbacks, store);
    }
    void wait(std::chrono::milliseconds ms) {
        clock->advance(ms);
        main->runPending();
    }
    void flags(uint16_t code, uint64_t held) { keys->key({KeyWatchEvent::Kind::flagsChanged, code, held}); }
    void type(uint16_t code, uint64_t held) { keys->key({KeyWatchEvent::Kind::keyDown, code, held}); }
    using Calls = std::vector<std::string>;
};

TEST_F(MonitorFixture, AModifierHeldAloneTalksAfterSeventyMillisecondsAndStopsOnRelease) {
    auto monitor = make(TalkKey::rightOption);
    ASSERT_EQ(keys->watches(), 1u);
    EXPECT_FALSE(monitor->conflict());

    flags(rightOption, option);
    wait(50ms);
    flags(rightOption, 0);
    wait(1s);
    EXPECT_EQ(calls, Calls{}) << "a short tap is not a talk";

    flags(rightOption, option);
    wait(68ms);
    EXPECT_EQ(calls, Calls{});
    wait(2ms);
    EXPECT_EQ(calls, Calls{"down"});
    wait(1s);
    flags(rightOption, 0);
    EXPECT_EQ(calls, (Calls{"down", "up"}));
}

TEST_F(MonitorFixture, AKeyTypedWithTheModifierIsAnOrdinaryShortcutUnlessTalkingHasBegun) {
    auto monitor = make(TalkKey::rightOption);
    flags(rightOption, option);
    wait(30ms);
    type(keyE, option);
    wait(1s);
    flags(rightOption, 0);
    EXPECT_EQ(calls, Calls{}) << "Option-E never starts listening";

    flags(rightOption, option);
    wait(100ms);
    type(keyE, option);
    wait(500ms);
    EXPECT_EQ(calls, Calls{"down"}) << "a key after the delay does not end the talk";
    flags(rightOption, 0);
    EXPECT_EQ(calls, (Calls{"down", "up"}));
}

TEST_F(MonitorFixture, AForbiddenModifierJoiningEndsTheTalkAndNothingMoreHappens) {
    auto monitor = make(TalkKey::rightOption);
    flags(rightOption, option);
    wait(100ms);
    flags(leftShift, option | shift);
    EXPECT_EQ(calls, (Calls{"down", "up"}));
    flags(leftShift, option);
    flags(rightOption, 0);
    wait(1s);
    EXPECT_EQ(calls, (Calls{"down", "up"}));

    // Right Command forbids Option, and Option-Command never talks.
    calls.clear();
    auto cmd = make(TalkKey::rightCommand);
    monitor.reset();
    flags(leftOption, option);
    flags(rightCommand, option | command);
    wait(1s);
    flags(rightCommand, option);
    flags(leftOption, 0);
    EXPECT_EQ(calls, Calls{});
}

TEST_F(MonitorFixture, OnlyTheRightHandKeyCountsButItMayJoinTheLeftOne) {
    auto monitor = make(TalkKey::rightOption);
    flags(leftOption, option);
    wait(1s);
    EXPECT_EQ(calls, Calls{}) << "left Option (58) is not the talk key (61)";
    flags(rightOption, option);
    wait(100ms);
    EXPECT_EQ(calls, Calls{"down"});
    // Letting go of the right key while the left one stays down ends the talk.
    flags(rightOption, option);
    EXPECT_EQ(calls, Calls{"down"}) << "the watched modifier is still reported down";
    flags(leftOption, 0);
    EXPECT_EQ(calls, (Calls{"down", "up"}));
}

TEST_F(MonitorFixture, InToggleModeACleanTapTogglesOnceOnRelease) {
    auto monitor = make(TalkKey::rightOption, true);
    flags(rightOption, option);
    wait(2s);
    EXPECT_EQ(calls, Calls{}) << "nothing on the press, and no delayed start";
    flags(rightOption, 0);
    EXPECT_EQ(calls, Calls{"toggle"});

    calls.clear();
    flags(rightOption, option);
    flags(rightOption, 0);
    EXPECT_EQ(calls, Calls{"toggle"}) << "a tap of any length";

    calls.clear();
    flags(leftShift, shift);
    flags(rightOption, option | shift);
    flags(rightOption, shift);
    flags(leftShift, 0);
    EXPECT_EQ(calls, Calls{}) << "with Shift held";

    calls.clear();
    flags(rightOption, option);
    type(keyA, option);
    flags(rightOption, 0);
    EXPECT_EQ(calls, Calls{}) << "Option-A is a shortcut, not a tap";
}

TEST_F(MonitorFixture, DroppingTheMonitorStopsWatchingWithoutEndingTheTalk) {
    auto monitor = make(TalkKey::rightOption);
    flags(rightOption, option);
    monitor.reset();
    wait(1s);
    EXPECT_EQ(calls, Calls{}) << "the pending start is cancelled";
    EXPECT_EQ(keys->watches(), 0u);

    monitor = make(TalkKey::rightOption);
    flags(rightOption, option);
    wait(100ms);
    monitor.reset();
    flags(rightOption, 0);
    EXPECT_EQ(calls, Calls{"down"});
}

TEST_F(MonitorFixture, CombinationsRegisterTheirKeyWithModifierFlags) {
    struct Case {
        TalkKey key;
        uint32_t code, mods;
        std::vector<std::pair<uint16_t, uint64_t>> registered;
    };
    const Case cases[] = {
        {TalkKey::f5, 0, 0, {{96, 0}}},
        {TalkKey::ctrlShiftSpace, 0, 0, {{49, control | shift}}},
        {TalkKey::ctrlOptSpace, 0, 0, {{49, control | option}}},
        {TalkKey::optSpace, 0, 0, {{49, option}}},
        {TalkKey::ctrlSpace, 0, 0, {{49, control}}},
        {TalkKey::custom, 0, 0x100, {{0, command}}},
        {TalkKey::custom, 96, 0x200, {{96, shift}}},
        // Unset: key code 0 and no modifiers would be the A key for the whole desktop.
        {TalkKey::custom, 0, 0, {}},
        {TalkKey::none, 0, 0, {}},
    };
    for (const Case& c : cases) {
        auto monitor = make(c.key, false, c.code, c.mods);
        EXPECT_EQ(keys->registered(), c.registered) << TalkKeys::rawValue(c.key) << " " << c.code;
        EXPECT_EQ(monitor->watching(), !c.registered.empty());
        EXPECT_FALSE(monitor->conflict());
        EXPECT_EQ(keys->watches(), 0u);
    }
    EXPECT_TRUE(keys->registered().empty()) << "each monitor let go of its key";
    EXPECT_FALSE(keys->press(keyA, 0));
}

TEST_F(MonitorFixture, AHotKeyTalksWhileHeldOrTogglesOnItsPress) {
    auto hold = make(TalkKey::f5);
    EXPECT_TRUE(keys->press(96, 0));
    EXPECT_TRUE(keys->press(96, 0));  // a repeat
    EXPECT_EQ(calls, Calls{"down"});
    EXPECT_TRUE(keys->release(96));
    EXPECT_EQ(calls, (Calls{"down", "up"}));
    EXPECT_FALSE(keys->press(96, shift)) << "other modifiers are another combination";
    hold.reset();

    calls.clear();
    auto toggle = make(TalkKey::f5, true);
    EXPECT_TRUE(keys->press(96, 0));
    EXPECT_EQ(calls, Calls{"toggle"});
    EXPECT_TRUE(keys->release(96));
    EXPECT_EQ(calls, Calls{"toggle"});
}

TEST_F(MonitorFixture, ConflictsNameTheShortcut) {
    keys->occupy(49, control);
    auto taken = make(TalkKey::ctrlSpace);
    EXPECT_EQ(taken->conflict(), "Shortcut Ctrl+Space is already used by another app.");
    EXPECT_FALSE(taken->watching());
    taken.reset();

    auto store = JSONValue::parse(R"({"60": {"enabled": 1, "value": {"parameters": [32, 49, 262144]}}})");
    auto reserved = make(TalkKey::ctrlShiftSpace, false, 0, 0, store);
    EXPECT_FALSE(reserved->conflict()) << "another combination";
    reserved.reset();
    keys = std::make_shared<sim::SimHotKeys>();
    reserved = make(TalkKey::ctrlSpace, false, 0, 0, store);
    EXPECT_EQ(reserved->conflict(), "Shortcut Ctrl+Space is reserved by the desktop.");
    EXPECT_EQ(keys->registered().size(), 1u) << "registered all the same";
    reserved.reset();

    // Fn never reaches this desktop; a custom key it cannot see either.
    keys->hide(63);
    keys->hide(10);
    auto fn = make(TalkKey::fnKey);
    EXPECT_EQ(fn->conflict(), "Shortcut Fn is not available on this desktop.");
    EXPECT_FALSE(fn->watching());
    auto custom = make(TalkKey::custom, false, 10, 0x1000);
    EXPECT_EQ(custom->conflict(), "Shortcut Ctrl+Key10 is not available on this desktop.");

    keys->failWatch(HotKeyError{HotKeyFailure::unavailable, "no XInput 2"});
    auto unwatched = make(TalkKey::rightOption);
    EXPECT_EQ(unwatched->conflict(), "Shortcut Right Alt is not available on this desktop.");
}

struct WatcherFixture : MonitorFixture {
    bool live = false;
    std::vector<std::optional<std::string>> conflicts;
    TalkKeyWatcher watcher{
        keys, MainTimers{clock, main},
        TalkKeyWatcher::Actions{[this] { calls.push_back("start"); }, [this] { calls.push_back("stop"); },
                                [this] { return live; },
                                [this](bool on) {
                                    calls.push_back(on ? "live on" : "live off");
                                    live = on;
                                },
                                [this](std::optional<std::string> c) { conflicts.push_back(std::move(c)); }}};
};

TEST_F(WatcherFixture, EveryChangeRebuildsTheMonitorAndRewritesTheWarning) {
    keys->occupy(0, command | control);
    watcher.apply({TalkKey::custom, 0, 0x1100, "hold"});
    EXPECT_EQ(conflicts.back(), "Shortcut Ctrl+Super+A is already used by another app.");
    watcher.apply({TalkKey::rightOption, 0, 0x1100, "hold"});
    EXPECT_EQ(conflicts.back(), std::nullopt) << "switching to right-option clears it";
    EXPECT_EQ(keys->watches(), 1u);

    // The same hot key again, in another mode: the old grab goes first.
    watcher.apply({TalkKey::f5, 0, 0, "hold"});
    watcher.apply({TalkKey::f5, 0, 0, "toggle"});
    EXPECT_EQ(conflicts.back(), std::nullopt);
    EXPECT_EQ(keys->registered(), (std::vector<std::pair<uint16_t, uint64_t>>{{96, 0}}));
    EXPECT_EQ(keys->watches(), 0u);
    ASSERT_TRUE(watcher.monitor()->toggleMode());
    keys->press(96, 0);
    keys->release(96);
    keys->press(96, 0);
    EXPECT_EQ(calls, (Calls{"live on", "live off"}));

    calls.clear();
    watcher.apply({TalkKey::f5, 0, 0, "Toggle"});
    EXPECT_FALSE(watcher.monitor()->toggleMode()) << "only exactly \"toggle\" toggles";
    keys->press(96, 0);
    keys->release(96);
    EXPECT_EQ(calls, (Calls{"start", "stop"}));
}

TEST_F(WatcherFixture, NothingIsWatchedForNoneOrAnUnrecordedCustomShortcut) {
    watcher.apply({TalkKey::none, 0, 0, "hold"});
    watcher.apply({TalkKey::custom, 0, 0, "hold"});
    EXPECT_TRUE(keys->registered().empty());
    EXPECT_EQ(keys->watches(), 0u);
    EXPECT_EQ(conflicts, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
    EXPECT_FALSE(keys->press(keyA, 0));

    watcher.apply({TalkKey::custom, 49, 0x1000, "hold"});
    EXPECT_EQ(keys->registered(), (std::vector<std::pair<uint16_t, uint64_t>>{{49, control}}));
    flags(rightOption, option);
    wait(1s);
    EXPECT_EQ(calls, Calls{});
}

}  // namespace
}  // namespace taluvar
