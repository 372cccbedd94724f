#include <gtest/gtest.h>
#include <unistd.h>

#include "backends/sim/ManualDispatcher.h"
#include "backends/x11/X11Platform.h"
#include "client/platform/Platform.h"

namespace taluvar {
namespace {

// The factory assembles every platform job from the real backends.
TEST(X11Platform, TheFactoryFillsEveryJobOnTheSessionDisplay) {
    PlatformEnvironment env = PlatformEnvironment::fromProcess();
    env.requested = "x11";
    Platform p = Platform::make(env, {{"x11", x11Backend(std::make_shared<sim::ManualDispatcher>())}});
    ASSERT_FALSE(p.unavailable) << p.unavailable->message;
    EXPECT_EQ(p.name, "x11");
    EXPECT_TRUE(p.input && p.releaseInput && p.windows && p.displays && p.processes && p.accessibility &&
                p.workspace && p.inputMonitor && p.keyboardLayouts && p.keyboardLayout && p.screen &&
                p.scaler && p.jpeg && p.audioIn && p.audioOut && p.speech && p.keychain && p.permissions &&
                p.hotKeys && p.overlaySurfaces && p.preferences);
    ASSERT_TRUE(p.processes);
    EXPECT_EQ(p.processes->currentPid(), ::getpid());
    auto main = p.displays->mainDisplay();
    ASSERT_TRUE(main.ok()) << main.error().message;
    EXPECT_TRUE(p.displays->bounds(main.value()).ok());
}

TEST(X11Platform, ADisplayThatIsNotThereMakesEveryCallFailWithTheReason) {
    PlatformEnvironment env;
    env.requested = "x11";
    env.display = ":4093";
    Platform p = Platform::make(env, {{"x11", x11Backend(std::make_shared<sim::ManualDispatcher>())}});
    ASSERT_TRUE(p.unavailable);
    EXPECT_FALSE(p.unavailable->message.empty());
    ASSERT_TRUE(p.windows);
    auto windows = p.windows->onScreenWindows();
    ASSERT_FALSE(windows.ok());
    EXPECT_EQ(windows.error().message, p.unavailable->message);
}

}  // namespace
}  // namespace taluvar
