#include "backends/x11/X11HotKeys.h"

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <string>
#include <vector>

#include "app/voice/TalkHotkeyMonitor.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11KeyCodes.h"
#include "client/runtime/SteadyScheduler.h"
#include "core/commands/Keys.h"
#include "support/MustRun.h"
#include "support/PumpedDispatcher.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;

// Portable codes of the keys pressed here.
constexpr uint16_t leftControl = 59, leftShift = 56, rightOption = 61, capsLock = 57, numLock = 71,
                   space = 49, f5 = 96, keyE = 14;

// Another X client typing through XTEST, as a user or xdotool would.
class SecondClient {
  public:
    SecondClient() {
        auto conn = X11Connection::open();
        if (!conn) throw std::runtime_error(conn.error().message);
        m_conn = conn.value();
    }
    ~SecondClient() {
        for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) fake(*it, false);
        sync();
    }
    void press(uint16_t code) {
        fake(code, true);
        m_held.push_back(code);
        sync();
    }
    void release(uint16_t code) {
        fake(code, false);
        std::erase(m_held, code);
        sync();
    }
    void tap(std::initializer_list<uint16_t> codes) {
        for (uint16_t c : codes) press(c);
        for (auto it = std::rbegin(codes); it != std::rend(codes); ++it) release(*it);
    }
    // A passive grab of this client's own.
    bool grab(uint16_t code, uint16_t mods) {
        auto cookie = xcb_grab_key_checked(m_conn->get(), 1, m_conn->root(), mods, *x11::xKeycode(code),
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        return !m_conn->check(cookie, "grab");
    }
    void ungrab(uint16_t code, uint16_t mods) {
        (void)m_conn->check(xcb_ungrab_key_checked(m_conn->get(), *x11::xKeycode(code), m_conn->root(), mods),
                            "ungrab");
    }

  private:
    void fake(uint16_t code, bool down) {
        xcb_test_fake_input(m_conn->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *x11::xKeycode(code),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void sync() { ASSERT_TRUE(m_conn->sync("typing").ok()); }

    std::shared_ptr<X11Connection> m_conn;
    std::vector<uint16_t> m_held;
};

struct X11HotKeysFixture : ::testing::Test {
    std::shared_ptr<test::PumpedDispatcher> main = std::make_shared<test::PumpedDispatcher>();
    std::shared_ptr<SteadyScheduler> clock = std::make_shared<SteadyScheduler>();
    std::shared_ptr<X11HotKeys> keys = std::make_shared<X11HotKeys>(main);
    std::vector<std::string> calls;

    std::unique_ptr<TalkHotkeyMonitor> monitor(TalkKey key, uint32_t code = 0, uint32_t mods = 0) {
        return std::make_unique<TalkHotkeyMonitor>(
            *keys, MainTimers{clock, main}, key, code, mods, false,
            TalkHotkeyMonitor::Callbacks{[this] { calls.push_back("down"); },
                                         [this] { calls.push_back("up"); },
                                         [this] { calls.push_back("toggle"); }});
    }
    bool waitForCalls(size_t n, std::chrono::milliseconds timeout = 5s) {
        return main->runUntil([&] { return calls.size() >= n; }, timeout);
    }
    using Calls = std::vector<std::string>;
};

TEST_F(X11HotKeysFixture, AGrabbedCombinationFiresOnlyForItsOwnKeysWhateverTheLockKeys) {
    auto talk = monitor(TalkKey::ctrlSpace);
    ASSERT_FALSE(talk->conflict()) << *talk->conflict();
    SecondClient user;

    // Space alone and Shift-Space go to the application in front; events
    // arrive in order, so the Control-Space after them shows they did not fire.
    user.tap({space});
    user.tap({leftShift, space});
    user.tap({leftControl, space});
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(calls, (Calls{"down", "up"}));

    // With Caps Lock or Num Lock on, the combination still counts.
    for (uint16_t lock : {capsLock, numLock}) {
        calls.clear();
        user.tap({lock});
        user.tap({leftControl, space});
        user.tap({lock});
        ASSERT_TRUE(waitForCalls(2)) << "lock key " << lock;
        EXPECT_EQ(calls, (Calls{"down", "up"}));
    }

    // The release counts even when Control came up first.
    calls.clear();
    user.press(leftControl);
    user.press(space);
    user.release(leftControl);
    user.release(space);
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(calls, (Calls{"down", "up"}));

    // Gone with its monitor.
    talk.reset();
    calls.clear();
    auto other = monitor(TalkKey::f5);
    user.tap({leftControl, space});
    user.tap({f5});
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(calls, (Calls{"down", "up"}));
}

TEST_F(X11HotKeysFixture, HoldingTheKeyDoesNotEndAndRestartTheTalk) {
    auto talk = monitor(TalkKey::f5);
    SecondClient user;
    user.press(f5);
    ASSERT_TRUE(waitForCalls(1));
    // Long enough for the server's key repeat to begin (660 ms on a default server).
    EXPECT_FALSE(waitForCalls(2, 1200ms)) << "calls: " << calls.size();
    user.release(f5);
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(calls, (Calls{"down", "up"}));
}

TEST_F(X11HotKeysFixture, ACombinationAnotherClientHoldsIsAlreadyUsedByAnotherApp) {
    SecondClient other;
    const uint16_t controlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    ASSERT_TRUE(other.grab(space, controlShift));
    auto talk = monitor(TalkKey::ctrlShiftSpace);
    EXPECT_EQ(talk->conflict(), "Shortcut Ctrl+Shift+Space is already used by another app.");
    EXPECT_FALSE(talk->watching());
    talk.reset();

    // No grab of ours was left behind: the other client can let go and take it
    // again, and once it has gone for good the talk key registers.
    other.ungrab(space, controlShift);
    ASSERT_TRUE(other.grab(space, controlShift));
    other.ungrab(space, controlShift);
    talk = monitor(TalkKey::ctrlShiftSpace);
    EXPECT_FALSE(talk->conflict());
    EXPECT_FALSE(other.grab(space, controlShift)) << "now ours";

    // A second registration of ours is refused rather than sharing the grab.
    HotKeyResult twice = keys->registerHotKey(space, Keys::controlMask | Keys::shiftMask, nullptr);
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().failure, HotKeyFailure::alreadyTaken);
}

TEST_F(X11HotKeysFixture, RightAltHeldAloneTalksFromPressToReleaseWithoutBeingTakenFromOthers) {
    auto talk = monitor(TalkKey::rightOption);
    ASSERT_FALSE(talk->conflict());
    SecondClient user;
    user.press(rightOption);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls, Calls{"down"});
    user.release(rightOption);
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(calls, (Calls{"down", "up"}));

    // Right Alt with E at once is an ordinary shortcut; the tap after it
    // shows that nothing came of it.
    calls.clear();
    user.press(rightOption);
    user.tap({keyE});
    user.release(rightOption);
    user.press(rightOption);
    ASSERT_TRUE(waitForCalls(1));
    user.release(rightOption);
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(calls, (Calls{"down", "up"}));

    // The watch leaves the keys to others: another client can still grab Right Alt.
    EXPECT_TRUE(SecondClient().grab(rightOption, 0));
}

TEST_F(X11HotKeysFixture, FnCannotBeSeenAndKeysMapBothWays) {
    EXPECT_FALSE(keys->canSee(63));
    EXPECT_TRUE(keys->canSee(rightOption) && keys->canSee(54) && keys->canSee(space));
    auto fn = monitor(TalkKey::fnKey);
    EXPECT_EQ(fn->conflict(), "Shortcut Fn is not available on this desktop.");
    EXPECT_FALSE(fn->watching());
    // Right Alt is X key 108 and Right Super 134 on the server's keyboard.
    EXPECT_EQ(keys->keyCodeForScanCode(108), rightOption);
    EXPECT_EQ(keys->keyCodeForScanCode(134), 54);
    EXPECT_EQ(keys->keyCodeForScanCode(65), space);
    EXPECT_FALSE(keys->keyCodeForScanCode(0));

    // Without a display the keys are unavailable, and say why.
    X11HotKeys gone(main, ":4093");
    HotKeyResult grab = gone.registerHotKey(space, Keys::controlMask, nullptr);
    HotKeyResult watch = gone.watchKeys(nullptr);
    ASSERT_FALSE(grab.ok() || watch.ok());
    EXPECT_EQ(grab.error().failure, HotKeyFailure::unavailable);
    EXPECT_NE(watch.error().message.find(":4093"), std::string::npos) << watch.error().message;
}

}  // namespace
}  // namespace taluvar
