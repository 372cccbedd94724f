#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/sim/ManualScheduler.h"
#include "backends/x11/X11Platform.h"
#include "client/session/ClientSession.h"
#include "core/wire/CommandRecords.h"
#include "support/PumpedDispatcher.h"
#include "support/X11TestWindow.h"
#include "support/session/ScriptedLink.h"

namespace taluvar {
namespace {

using test::ArrivedEvent;

// Shift and the left button held by a drive session on the real display,
// then the user's Esc twice from another XTest client, while nothing posted
// to the main thread runs: the test thread is the main thread and does not
// pump it until the end.
TEST(X11KillSwitch, DoubleEscLetsGoOfHeldKeysAndButtonWhileTheMainThreadIsStuck) {
    test::X11TestWindow window(100, 100, 300, 200);
    window.focus();
    auto [ox, oy] = window.rootOrigin();
    ASSERT_EQ(
        std::system(("xdotool mousemove " + std::to_string(ox + 50) + " " + std::to_string(oy + 50)).c_str()),
        0);

    auto main = std::make_shared<test::PumpedDispatcher>();
    PlatformEnvironment env = PlatformEnvironment::fromProcess();
    env.requested = "x11";
    SessionServices services;
    services.platform = Platform::make(env, {{"x11", x11Backend(main)}});
    ASSERT_FALSE(services.platform.unavailable) << services.platform.unavailable->message;
    services.mainThread = main;
    services.scheduler = std::make_shared<sim::ManualScheduler>(0);
    support::ScriptedLink* link = nullptr;
    services.makeLink = [&](const std::string&) {
        auto made = std::make_unique<support::ScriptedLink>(main);
        link = made.get();
        return made;
    };
    SessionConfig config;
    config.mode = InputMode::drive;
    config.driveConsent = true;
    config.captureEnabled = false;
    config.flyBeforeActing = false;
    config.interruptOnUserInput = false;  // the first Esc alone changes nothing
    auto session = ClientSession::make(config, nullptr, services);
    session->start();
    link->open();
    ASSERT_TRUE(main->runUntil([&] { return !link->envelopes("session.create").empty(); }));

    JSONValue::Array cmds;
    for (const auto& [id, line] : {std::pair{"c1", "hold shift"}, std::pair{"c2", "hold mouse"}})
        cmds.push_back(JSONValue::object(
            {{"cmd_id", JSONValue(id)}, {"line", JSONValue(line)}, {"mode", JSONValue("drive")}}));
    link->deliver("computer.commands", JSONValue::object({{"cmds", JSONValue(std::move(cmds))}}));
    ASSERT_TRUE(main->runUntil([&] { return link->envelopes("computer.command.results").size() == 2; }));
    auto conn = X11Connection::open().value();
    const test::ServerInputState held = test::serverInputState(*conn);
    ASSERT_EQ(held.keysDown, (std::vector<uint8_t>{50}));  // Shift_L
    ASSERT_EQ(held.buttonMask, XCB_BUTTON_MASK_1);

    const size_t stuck = main->pending();
    ASSERT_EQ(std::system("xdotool key Escape Escape"), 0);
    window.waitFor([](const std::vector<ArrivedEvent>& all) {
        bool key = false, button = false;
        for (const ArrivedEvent& e : all) {
            key = key || (e.type == XCB_KEY_RELEASE && e.detail == 50);
            button = button || (e.type == XCB_BUTTON_RELEASE && e.detail == 1);
        }
        return key && button;
    });
    const test::ServerInputState after = test::serverInputState(*conn);
    EXPECT_TRUE(after.keysDown.empty()) << "key " << int(after.keysDown.empty() ? 0 : after.keysDown[0]);
    EXPECT_EQ(after.buttonMask, 0);
    EXPECT_GT(main->pending(), stuck) << "the Esc presses wait for the main thread";
    EXPECT_TRUE(link->envelopes("computer.input.nack").empty());

    // When the main thread gets to it, the session stops and says what was let go of, once.
    ASSERT_TRUE(main->runUntil([&] { return !link->envelopes("computer.input.nack").empty(); }));
    const auto nacks = link->envelopes("computer.input.nack");
    ASSERT_EQ(nacks.size(), 1u);
    EXPECT_EQ(nacks[0].data.decode<InputNack>(), (InputNack{NackScope::escape, {}, {"mouse_left", "shift"}}));
    EXPECT_TRUE(session->stopped());
    EXPECT_TRUE(test::serverInputState(*conn).keysDown.empty());
    session->close();
    while (main->pending() > 0) (void)main->runNext();
}

}  // namespace
}  // namespace taluvar
