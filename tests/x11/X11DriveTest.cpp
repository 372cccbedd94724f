#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/sim/ManualDispatcher.h"
#include "backends/x11/X11Platform.h"
#include "client/act/Executor.h"
#include "client/input/NativeEventPoster.h"
#include "client/input/SignalReleaser.h"
#include "client/platform/Platform.h"
#include "support/X11InputRig.h"
#include "support/X11TestWindow.h"

namespace taluvar {
namespace {

using test::ArrivedEvent;
using test::X11TestWindow;

// An executor in drive mode over the real display.
struct Drive : test::X11InputRig {
    SessionClock clock;
    Executor ex{InputMode::drive, std::nullopt, poster, clock};
};

TEST(X11Drive, AClickLandsAtTheRootPoint) {
    X11TestWindow window(300, 200, 300, 200);
    Drive d;
    auto [ox, oy] = window.rootOrigin();
    ExecOutcome out = d.ex.execute(Command::Click{ox + 30, oy + 40}, d.screen);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    auto events = window.waitFor([](const ArrivedEvent& e) { return e.type == XCB_BUTTON_RELEASE; });
    const ArrivedEvent* press = nullptr;
    for (auto& e : events) {
        if (e.type == XCB_BUTTON_PRESS && !press) press = &e;
    }
    ASSERT_NE(press, nullptr);
    // At scale 1 the pixel centre lands in the pixel itself.
    EXPECT_EQ(press->rootX, ox + 30);
    EXPECT_EQ(press->rootY, oy + 40);
    EXPECT_EQ(press->eventX, 30);
    EXPECT_EQ(press->eventY, 40);
}

TEST(X11Drive, TypedTextArrivesIntactAndNothingStaysDown) {
    X11TestWindow window(100, 100, 300, 100);
    window.focus();
    Drive d;
    ExecOutcome out = d.ex.execute(Command::Type{"Grüße, 10€\nok"}, std::nullopt);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(window.waitForTyped(13), U"Grüße, 10€\nok");
    EXPECT_TRUE(test::serverInputState(*d.conn).keysDown.empty());
}

TEST(X11Drive, NothingStaysDownAfterReleaseAllOrAFailure) {
    X11TestWindow window(100, 100, 300, 200);
    window.focus();
    Drive d;
    auto [ox, oy] = window.rootOrigin();
    ASSERT_TRUE(d.ex.execute(Command::Hold{"shift"}, std::nullopt).ok);
    ASSERT_TRUE(d.ex.execute(Command::Move{ox + 10, oy + 10}, d.screen).ok);
    ASSERT_TRUE(d.ex.execute(Command::HoldMouse{MouseButton::left}, std::nullopt).ok);
    auto held = test::serverInputState(*d.conn);
    EXPECT_EQ(held.keysDown, (std::vector<uint8_t>{50}));  // Shift_L
    EXPECT_EQ(held.buttonMask, XCB_BUTTON_MASK_1);
    EXPECT_EQ(d.ex.releaseAll().released, (std::vector<std::string>{"mouse_left", "shift"}));
    auto released = test::serverInputState(*d.conn);
    EXPECT_TRUE(released.keysDown.empty());
    EXPECT_EQ(released.buttonMask, 0);

    // fn cannot be posted on X11: the press fails with the injector's reason, and the held cmd is let go.
    ASSERT_TRUE(d.ex.execute(Command::Hold{"cmd"}, std::nullopt).ok);
    EXPECT_EQ(test::serverInputState(*d.conn).keysDown, (std::vector<uint8_t>{133}));  // Super_L
    ExecOutcome out = d.ex.execute(Command::Press{{"fn"}}, std::nullopt);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "could not create key_down event: No X key at key code 63.");
    EXPECT_TRUE(d.ex.held().isEmpty());
    EXPECT_TRUE(test::serverInputState(*d.conn).keysDown.empty());
}

TEST(X11Drive, AFrenchLayoutTypesAWithTheRightKey) {
    test::LayoutGuard restore;
    ASSERT_EQ(std::system("setxkbmap fr"), 0);
    X11TestWindow window(100, 100, 300, 100);
    window.focus();
    Drive d;
    EXPECT_EQ(d.layout->resolve("a"), 12);
    EXPECT_EQ(d.layout->resolve("q"), 0);
    ASSERT_TRUE(d.ex.execute(Command::Press{{"a"}}, std::nullopt).ok);
    ASSERT_TRUE(d.ex.execute(Command::Press{{"q"}}, std::nullopt).ok);
    EXPECT_EQ(window.waitForTyped(2), U"aq");
}

// Guards against a poster that presses US key positions whatever the layout:
// on a French layout "press a" pressed the key that types q.
TEST(X11Drive, PressAOnAFrenchLayoutTypesAThroughThePlatformsLayout) {
    test::LayoutGuard restore;
    ASSERT_EQ(std::system("setxkbmap fr"), 0);
    X11TestWindow window(100, 100, 300, 100);
    window.focus();
    PlatformEnvironment env = PlatformEnvironment::fromProcess();
    env.requested = "x11";
    Platform p = Platform::make(env, {{"x11", x11Backend(std::make_shared<sim::ManualDispatcher>())}});
    ASSERT_FALSE(p.unavailable) << p.unavailable->message;
    SessionClock clock;
    Executor ex(InputMode::drive, std::nullopt, NativeEventPoster::forPlatform(p), clock);
    ExecOutcome out = ex.execute(Command::Press{{"a"}}, std::nullopt);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(window.waitForTyped(1), U"a");

    // The signal thread lets go of a held key at the same key.
    ASSERT_TRUE(ex.execute(Command::Hold{"a"}, std::nullopt).ok);
    auto conn = X11Connection::open().value();
    EXPECT_EQ(test::serverInputState(*conn).keysDown, (std::vector<uint8_t>{24}));  // the key that types a
    auto releaser = SignalReleaser::forPlatform({ex.heldBoard()}, p);
    EXPECT_EQ(releaser->releaseHeld(), 1u);
    EXPECT_TRUE(test::serverInputState(*conn).keysDown.empty());
}

}  // namespace
}  // namespace taluvar
