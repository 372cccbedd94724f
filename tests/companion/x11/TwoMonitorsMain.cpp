// The main of the overlay's two-monitor tests: a private Xvfb of 2560 x 800
// split into two RandR monitors side by side, openbox on it, then one
// QApplication there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/PrivateXServer.h"

namespace taluvar::testing {
// Why the two-monitor display could not be made; empty when it was.
std::string twoMonitorsProblem;
}  // namespace taluvar::testing

namespace {

pid_t spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Their chatter on standard output and error is of no use to the test log.
pid_t spawnQuiet(std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = spawn(std::move(args), &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool run(std::vector<std::string> args) {
    pid_t pid = spawnQuiet(std::move(args));
    if (pid < 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

bool windowManagerReady() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool ready = false;
    if (xcb_connection_has_error(c) == 0) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
        if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            ready = p != nullptr && xcb_get_property_value_length(p) > 0;
            std::free(p);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return ready;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    taluvar::test::PrivateXServer server("2560x800x24");
    pid_t wm = -1;
    std::unique_ptr<QApplication> app;
    if (server.display().empty()) {
        taluvar::testing::twoMonitorsProblem = "Xvfb did not start";
    } else {
        setenv("DISPLAY", server.display().c_str(), 1);
        if (!run({"xrandr", "--setmonitor", "*LEFT", "1280/338x800/270+0+0", "screen"}) ||
            !run({"xrandr", "--setmonitor", "RIGHT", "1280/338x800/270+1280+0", "none"})) {
            taluvar::testing::twoMonitorsProblem = "xrandr could not set the two monitors";
        } else {
            wm = spawnQuiet({"openbox"});
            for (int i = 0; i < 500 && !windowManagerReady(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            qputenv("QT_QPA_PLATFORM", "xcb");
            qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
            app = std::make_unique<QApplication>(argc, argv);
            QApplication::setStyle(QStringLiteral("Fusion"));
            QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
        }
    }
    int result = RUN_ALL_TESTS();
    app.reset();
    stop(wm);
    server.stop();
    return result;
}
