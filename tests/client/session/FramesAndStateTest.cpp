#include "client/session/SessionFixture.h"

namespace taluvar {
namespace {

class FramesAndStateTest : public support::SessionFixture {
  protected:
    std::vector<ClientState> states() {
        std::vector<ClientState> out;
        for (const Envelope& e : link->envelopes("client.state")) {
            EXPECT_EQ(*e.data["drive_consent"], JSONValue(config.driveConsent));
            out.push_back(e.data.decode<ClientState>());
        }
        return out;
    }
    void addNotes() {
        desktop->addRunningApp(
            {appPid, "org.example.notes", "Notes", "/usr/bin/notes", "/apps/notes.desktop"},
            ProcessStartTime{50, 1});
        desktop->addWindowFront({10, appPid, "Notes", Rect(100, 100, 600, 400), 0, 1.0});
        desktop->addRunningApp({600, "org.example.other", "Other", "/usr/bin/other", "/apps/other.desktop"},
                               ProcessStartTime{60, 1});
    }
    bool logged(const std::string& line) { return std::find(logs.begin(), logs.end(), line) != logs.end(); }
};

TEST_F(FramesAndStateTest, EachFrameGoesOutAsAJpegFollowedByItsRecord) {
    open();
    advance(1);  // an unchanged screen goes out once a second
    frame();
    std::vector<support::ScriptedLink::Sent> sent;
    for (const auto& s : link->sent())
        if (s.frame || s.envelope->type == "media.frame.meta") sent.push_back(s);
    ASSERT_EQ(sent.size(), 4u);
    for (size_t i = 0; i < sent.size(); i += 2) {
        ASSERT_TRUE(sent[i].frame);
        EXPECT_EQ(sent[i].frame->kind, MediaFrame::Kind::jpeg);
        ASSERT_TRUE(sent[i + 1].envelope);
        FrameMeta meta = sent[i + 1].envelope->data.decode<FrameMeta>();
        EXPECT_EQ(meta.seq, sent[i].frame->seq);
        EXPECT_EQ(meta.width, 1280);
        EXPECT_EQ(meta.height, 800);
    }
    EXPECT_EQ(frameSeqs, (std::vector<uint32_t>{1, 2}));

    // A frame the link cannot carry is neither sent nor remembered.
    link->drop();
    link->clearSent();
    advance(2);
    frame();
    EXPECT_TRUE(link->sent().empty());
    EXPECT_EQ(frameSeqs.size(), 2u);
}

TEST_F(FramesAndStateTest, TheStateGoesOutOnlyWhenItChangesOnAFiftyPointGrid) {
    desktop->addRunningApp({appPid, "org.example.notes", "Notes", "/usr/bin/notes", "/apps/notes.desktop"});
    desktop->setFrontmost(appPid);
    desktop->setPointer(Point{1024.4, 300.6});
    open();
    advance(0.5);
    auto sent = states();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ClientState({}, "Notes", 1024, 301));

    desktop->setPointer(Point{1010, 310});
    advance(0.5);
    EXPECT_EQ(states().size(), 1u) << "still (1000, 300) on the grid";
    desktop->setPointer(Point{1030, 310});
    advance(0.5);
    ASSERT_EQ(states().size(), 2u);
    EXPECT_EQ(states()[1].pointer, (ClientState::Point{1030, 310}));

    desktop->setPointer(Point{24.9, 310});
    advance(0.5);
    desktop->setPointer(Point{25, 310});
    advance(0.5);
    ASSERT_EQ(states().size(), 4u) << "x = 25 lies on the 50 of the grid, 24.9 on 0";
    advance(0.5);
    EXPECT_EQ(states().size(), 4u);
}

TEST_F(FramesAndStateTest, AHeldKeyShowsAtTheFirstTickAfterTheCommandAndNothingGoesOutDuringIt) {
    config.mode = InputMode::drive;
    config.driveConsent = true;
    open();
    advance(0.5);
    ASSERT_EQ(states().size(), 1u);
    commands({{"c1", "hold shift"}, {"w2", "wait 1200"}});
    desktop->setPointer(Point{900, 700});
    advance(0.5);
    advance(0.5);
    EXPECT_EQ(states().size(), 1u) << "nothing is published while a command runs";
    advance(0.5);
    ASSERT_EQ(states().size(), 2u);
    EXPECT_EQ(states()[1].held, (std::vector<std::string>{"shift"}));
}

TEST_F(FramesAndStateTest, WithABoundTargetTheFrontApplicationIsReportedOnlyWhileItIsTheTarget) {
    addNotes();
    config.targetApp = "Notes";
    config.capture.cropToTarget = false;
    desktop->setFrontmost(appPid);
    open();
    advance(0.5);
    ASSERT_EQ(states().size(), 1u);
    EXPECT_EQ(states()[0].frontmost_app, "Notes");
    desktop->setFrontmost(600);
    advance(0.5);
    ASSERT_EQ(states().size(), 2u);
    EXPECT_FALSE(states()[1].frontmost_app);
}

TEST_F(FramesAndStateTest, CaptureThatCannotStartIsReportedAndCommandsRunWithoutAMapping) {
    desktop->failCall("screen.content", PlatformError{"no screen to read"});
    open(true, false);
    EXPECT_TRUE(logged("capture failed: no screen to read"));
    EXPECT_EQ(captureErrors, (std::vector<std::string>{"no screen to read"}));
    commands({{"c1", "click 10 10"}});
    EXPECT_EQ(text(results().back(), "error"), "no_frame_mapping");
}

TEST_F(FramesAndStateTest, AnExitedTargetIsCapturedAgainAfterTheNextLaunch) {
    addNotes();
    config.targetApp = "Notes";
    config.capture.cropToTarget = false;
    open();
    ASSERT_EQ(frameSeqs.size(), 1u);
    desktop->activateByUser(600);
    advance(0.5);
    EXPECT_FALSE(logged("capture: retrying target app")) << "capture still runs";

    desktop->quitApp(appPid);
    advance(2);
    frame();
    EXPECT_TRUE(logged("capture stopped: the target app exited"));
    desktop->addRunningApp(
        {appPid + 1, "org.example.notes", "Notes", "/usr/bin/notes", "/apps/notes.desktop"},
        ProcessStartTime{70, 1});
    desktop->addWindowFront({12, appPid + 1, "Notes", Rect(100, 100, 600, 400), 0, 1.0});
    desktop->activateByUser(appPid + 1);
    advance(0.4);
    EXPECT_FALSE(logged("capture: retrying target app"));
    advance(0.1);
    EXPECT_TRUE(logged("capture: retrying target app"));
    frame();
    EXPECT_EQ(frameSeqs.size(), 2u) << "the new capture sends frames";
}

TEST_F(FramesAndStateTest, AnExitedTargetRelaunchedBehindTheFrontAppIsCapturedAgain) {
    addNotes();
    config.targetApp = "Notes";
    config.capture.cropToTarget = false;
    open();
    desktop->quitApp(appPid);
    advance(2);
    frame();
    ASSERT_TRUE(logged("capture stopped: the target app exited"));
    desktop->addRunningApp(
        {appPid + 1, "org.example.notes", "Notes", "/usr/bin/notes", "/apps/notes.desktop"},
        ProcessStartTime{70, 1});
    desktop->addWindowFront({12, appPid + 1, "Notes", Rect(100, 100, 600, 400), 0, 1.0});
    // It starts without ever coming to the front.
    desktop->launchedByUser(appPid + 1);
    advance(0.5);
    EXPECT_TRUE(logged("capture: retrying target app"));
    frame();
    EXPECT_EQ(frameSeqs.size(), 2u) << "the new capture sends frames";
}

TEST_F(FramesAndStateTest, AClosedSessionLeavesNoWorkspaceObserverBehind) {
    addNotes();
    config.targetApp = "Notes";
    const size_t before = desktop->workspaceObservers();
    for (int i = 0; i < 3; ++i) {
        open();
        EXPECT_GT(desktop->workspaceObservers(), before);
        session->close();
        settle();
        EXPECT_EQ(desktop->workspaceObservers(), before) << "session " << i;
    }
    // A launch after the close retries nothing.
    logs.clear();
    desktop->launchedByUser(appPid);
    desktop->activateByUser(appPid);
    advance(1);
    EXPECT_FALSE(logged("capture: retrying target app"));
}

}  // namespace
}  // namespace taluvar
