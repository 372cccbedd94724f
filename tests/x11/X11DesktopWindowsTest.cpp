#include <gtest/gtest.h>

#include "backends/x11/X11DesktopWindows.h"
#include "support/TestApp.h"

namespace taluvar {
namespace {

using test::eventually;
using test::TestApp;

TEST(X11DesktopWindows, FindsActivatesAndClosesAProcesssWindow) {
    auto desktop = X11DesktopWindows::create();
    ASSERT_TRUE(desktop.ok()) << desktop.error().message;
    std::mutex m;
    std::vector<int32_t> changes;
    desktop.value()->watchActiveWindow([&](int32_t pid) {
        std::lock_guard lock(m);
        changes.push_back(pid);
    });

    TestApp app(TALUVAR_AX_TEST_APP);
    int32_t pid = app.pid();
    ASSERT_TRUE(app.waitForLine("ready"));
    // Other tests' windows may come up meanwhile: ask for ours first.
    EXPECT_TRUE(eventually([&] { return desktop.value()->activate(pid).ok(); }));
    EXPECT_TRUE(eventually([&] { return desktop.value()->activeWindowPid() == pid; }));
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(m);
        return std::find(changes.begin(), changes.end(), pid) != changes.end();
    }));
    EXPECT_FALSE(desktop.value()->activate(999999).ok());

    // A polite close: the window manager asks the window, and Qt quits with its last window.
    ASSERT_TRUE(desktop.value()->close(pid).ok());
    EXPECT_TRUE(eventually([&] { return app.exited(); }));
}

TEST(X11DesktopWindows, AProcessShowingItsFirstWindowIsSeenWhetherOrNotItBecomesActive) {
    auto desktop = X11DesktopWindows::create();
    ASSERT_TRUE(desktop.ok()) << desktop.error().message;
    std::mutex m;
    std::vector<int32_t> appeared;
    // Both watches on one connection's watcher, the active window's first.
    desktop.value()->watchActiveWindow([](int32_t) {});
    desktop.value()->watchNewWindows([&](int32_t pid) {
        std::lock_guard lock(m);
        appeared.push_back(pid);
    });

    TestApp app(TALUVAR_AX_TEST_APP);
    const int32_t pid = app.pid();
    ASSERT_TRUE(app.waitForLine("ready"));
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(m);
        return std::count(appeared.begin(), appeared.end(), pid) == 1;
    }));
    ASSERT_TRUE(desktop.value()->close(pid).ok());
    EXPECT_TRUE(eventually([&] { return app.exited(); }));
    std::lock_guard lock(m);
    EXPECT_EQ(std::count(appeared.begin(), appeared.end(), pid), 1) << "a process is new once";
}

}  // namespace
}  // namespace taluvar
