#include "backends/sim/SimAccessibleElement.h"
#include "client/session/InkMarks.h"
#include "client/session/SessionFixture.h"

namespace taluvar {
namespace {

using sim::SimAccessibleElement;

class RequestsTest : public support::SessionFixture {
  protected:
    void addNotes() {
        desktop->addRunningApp(
            {appPid, "org.example.notes", "Notes", "/usr/bin/notes", "/apps/notes.desktop"},
            ProcessStartTime{50, 1});
        desktop->addWindowFront({10, appPid, "Notes", Rect(100, 100, 600, 400), 0, 1.0});
        auto root = SimAccessibleElement::make(appPid, "AXApplication");
        auto window = SimAccessibleElement::make(appPid, "AXWindow");
        window->setFrame(Rect(100, 100, 600, 400));
        auto save = SimAccessibleElement::make(appPid, "AXButton");
        save->setFrame(Rect(150, 150, 80, 30)).setAttr("AXTitle", std::string("Save"));
        window->addChild(save);
        root->setAttr("AXWindows", std::vector<AccessibleElementPtr>{window});
        desktop->setApplicationElement(appPid, root);
        desktop->addRunningApp({600, "org.example.other", "Other", "/usr/bin/other", "/apps/other.desktop"},
                               ProcessStartTime{60, 1});
        desktop->setApplicationElement(600, SimAccessibleElement::make(600, "AXApplication"));
    }
    AXResult lastAX() { return link->envelopes("ax.result").back().data.decode<AXResult>(); }
    void ink(JSONValue params, std::optional<double> ttl = std::nullopt, std::string shape = "box") {
        JSONValue draw = JSONValue::object({{"shape", JSONValue(shape)}, {"params", std::move(params)}});
        if (ttl) draw.set("ttl_ms", JSONValue(*ttl));
        deliver("ink.draw", draw);
    }
    std::vector<std::string> calls(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& c : desktop->calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

TEST_F(RequestsTest, AnAccessibilityQueryIsAnsweredFromTheApplicationsTree) {
    addNotes();
    std::vector<std::string> answered;
    open(true, false);
    session->events().axQuery = [&](const AXQuery& q, int64_t count, double ms) {
        answered.push_back(q.query_id + " " + std::to_string(count));
        EXPECT_GE(ms, 0);
    };
    deliver("ax.query", JSONValue::object({{"query_id", JSONValue("q1")}, {"app", JSONValue("Notes")}}));
    AXResult before = lastAX();
    EXPECT_EQ(before.query_id, "q1");
    EXPECT_FALSE(before.app) << "the search needs a frame";
    EXPECT_TRUE(before.elements.empty());
    EXPECT_EQ(before.windows, std::vector<std::vector<int64_t>>{});
    EXPECT_FALSE(before.frame);

    frame();
    deliver("ax.query", JSONValue::object({{"query_id", JSONValue("q2")}, {"app", JSONValue("Notes")}}));
    AXResult after = lastAX();
    EXPECT_EQ(after.app, "Notes");
    ASSERT_EQ(after.elements.size(), 1u);
    EXPECT_EQ(after.elements[0], AXElementInfo("AXButton", "Save", {}, {}, {}, {}, 150, 150, 80, 30));
    EXPECT_EQ(after.windows, (std::vector<std::vector<int64_t>>{{100, 100, 600, 400}}));
    EXPECT_EQ(after.frame, (std::vector<int64_t>{1280, 800}));
    deliver("ax.query", JSONValue::object({{"query_id", JSONValue("q3")}, {"app", JSONValue("Nothing")}}));
    EXPECT_FALSE(lastAX().app);
    EXPECT_EQ(answered, (std::vector<std::string>{"q1 0", "q2 1", "q3 0"}));
}

TEST_F(RequestsTest, ABoundSessionSearchesItsTargetWhateverTheQueryNames) {
    addNotes();
    config.targetApp = "Notes";
    config.capture.cropToTarget = false;
    open();
    deliver("ax.query", JSONValue::object({{"query_id", JSONValue("q1")}, {"app", JSONValue("Other")}}));
    EXPECT_EQ(lastAX().app, "Notes");
    EXPECT_EQ(lastAX().elements.size(), 1u);
}

TEST_F(RequestsTest, TheOverlayCountsDownTheShorterOfBothCountdowns) {
    struct Row {
        double configured, requested, shown;
    };
    for (const Row& row : {Row{10, 30, 10}, Row{10, 5, 5}, Row{0, 30, 1}}) {
        config.confirmCountdown = row.configured;
        overlay->confirmations.clear();
        open();
        deliver("confirm.request", JSONValue::object({{"confirm_id", JSONValue("k1")},
                                                      {"summary", JSONValue("Delete 3 files")},
                                                      {"countdown_s", JSONValue(row.requested)}}));
        ASSERT_EQ(overlay->confirmations.size(), 1u);
        EXPECT_EQ(overlay->confirmations[0].countdown, row.shown) << row.configured << " " << row.requested;
        EXPECT_EQ(overlay->confirmations[0].summary, "Delete 3 files");
        EXPECT_TRUE(link->envelopes("confirm.reply").empty());
        ASSERT_TRUE(overlay->onConfirm);
        overlay->onConfirm("k1", true);
        settle();
        EXPECT_EQ(link->envelopes("confirm.reply").back().data.decode<ConfirmReply>(),
                  (ConfirmReply{"k1", true}));
        session->close();
        settle();
    }
}

TEST_F(RequestsTest, WithoutAnOverlayThePolicyAnswersAtOnce) {
    for (std::optional<bool> policy :
         {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        config.autoConfirm = policy;
        logs.clear();
        open(false);
        deliver("confirm.request", JSONValue::object({{"confirm_id", JSONValue("k")},
                                                      {"summary", JSONValue("Pay")},
                                                      {"countdown_s", JSONValue(5.0)}}));
        const bool approved = policy.value_or(false);
        EXPECT_EQ(link->envelopes("confirm.reply").back().data.decode<ConfirmReply>(),
                  (ConfirmReply{"k", approved}));
        EXPECT_EQ(logs.back(),
                  std::string("confirmation ") + (approved ? "approved" : "denied") + " by --confirm policy");
        session->close();
        settle();
    }
}

TEST_F(RequestsTest, InkMarksAreMappedFromScreenshotPixelsToPoints) {
    struct Row {
        JSONValue params;
        Rect rect;
    };
    const Row rows[] = {
        {JSONValue::object({{"x", JSONValue(100.0)}, {"y", JSONValue(50.0)}, {"r", JSONValue(10.0)}}),
         Rect(100.5, 50.5, 20, 20)},
        {JSONValue::object({{"x", JSONValue(100.0)}, {"y", JSONValue(50.0)}}), Rect(100.5, 50.5, 40, 40)},
        {JSONValue::object({{"x", JSONValue(100.0)}, {"y", JSONValue(50.0)}, {"w", JSONValue(30.0)}}),
         Rect(100.5, 50.5, 30, 30)},
        {JSONValue::object({{"x", JSONValue("100")}, {"y", JSONValue(50.0)}, {"r", JSONValue("wide")}}),
         Rect(100.5, 50.5, 20, 20)},
        // Corners in any order span the same rectangle, never a negative one.
        {JSONValue::object({{"x", JSONValue(100.0)},
                            {"y", JSONValue(50.0)},
                            {"w", JSONValue(-30.0)},
                            {"h", JSONValue(-10.0)}}),
         Rect(70.5, 40.5, 30, 10)},
        // Clamped to the screenshot.
        {JSONValue::object({{"x", JSONValue(1270.0)}, {"y", JSONValue(790.0)}}), Rect(1270.5, 790.5, 9, 9)},
    };
    open();
    for (const Row& row : rows) {
        overlay->marks.clear();
        ink(row.params);
        ASSERT_EQ(overlay->marks.size(), 1u) << row.params.write();
        EXPECT_EQ(overlay->marks[0].rect, row.rect) << row.params.write();
        EXPECT_EQ(overlay->marks[0].shape, "box");
        EXPECT_EQ(overlay->marks[0].color, "canopy");
        EXPECT_DOUBLE_EQ(overlay->marks[0].until, overlay->mediaNow + 1.2);
    }
    overlay->marks.clear();
    ink(JSONValue::object({{"text", JSONValue("here")}}), 500, "text");
    ASSERT_EQ(overlay->marks.size(), 1u);
    EXPECT_EQ(overlay->marks[0].text, "here");
    EXPECT_DOUBLE_EQ(overlay->marks[0].until, overlay->mediaNow + 0.5);
    EXPECT_NE(overlay->marks[0].id, "");
}

TEST_F(RequestsTest, InkThatCannotBePlacedIsDropped) {
    open(true, false);
    ink(JSONValue::object({{"x", JSONValue(1.0)}}));
    EXPECT_TRUE(overlay->marks.empty()) << "no frame yet";
    frame();
    for (const char* bad :
         {R"({"x": "nan"})", R"({"w": "inf"})", R"({"r": "-inf"})", R"({"h": "NaN", "x": 4})"}) {
        ink(JSONValue::parse(bad));
        EXPECT_TRUE(overlay->marks.empty()) << bad;
    }
    ink(JSONValue::object({{"x", JSONValue(1e308)}, {"w", JSONValue(1e308)}}));
    EXPECT_TRUE(overlay->marks.empty()) << "its far corner is no number";
    session->close();
    settle();
    open(false);
    ink(JSONValue::object({{"x", JSONValue(1.0)}}));
    EXPECT_TRUE(overlay->marks.empty());
}

TEST_F(RequestsTest, AFloodOfInkKeepsOnlyTheNewestMarks) {
    open();
    for (int i = 0; i < 500; ++i)
        link->deliver("ink.draw",
                      JSONValue::object({{"shape", JSONValue("circle")},
                                         {"params", JSONValue::object({{"x", JSONValue(double(i))}})}}));
    settle();
    EXPECT_EQ(overlay->marks.size(), InkMarks::maxMarks);
    EXPECT_EQ(overlay->mostMarks, InkMarks::maxMarks);
    EXPECT_EQ(overlay->marks.front().rect.origin.x, 436.5);
    EXPECT_EQ(overlay->marks.back().rect.origin.x, 499.5);
}

TEST_F(RequestsTest, LiveStateTranscriptsAndActivityDriveTheBuddy) {
    config.speakLive = true;
    std::vector<std::string> seen;
    open();
    session->events().liveState = [&](const LiveState& s) { seen.push_back(s.on ? "on" : "off"); };
    session->events().liveTranscript = [&](const LiveTranscript& t) { seen.push_back(t.role); };
    session->events().liveActivity = [&](const LiveActivity& a) { seen.push_back(a.who); };
    link->deliverMedia(MediaFrame{MediaFrame::Kind::voice, 0, 1, {1, 0, 2, 0}});
    settle();
    ASSERT_EQ(calls("audioOut.schedule").size(), 1u);

    deliver("live.state", JSONValue::object({{"on", JSONValue(true)}, {"provider", JSONValue("p")}}));
    EXPECT_EQ(overlay->calls.back(), "set listening 'Listening'");
    ASSERT_TRUE(session->live());
    EXPECT_EQ(session->live()->provider, "p");
    deliver("live.transcript",
            JSONValue::object({{"role", JSONValue("user")}, {"text", JSONValue("open mail")}}));
    EXPECT_EQ(overlay->calls.back(), "transcript open mail");
    deliver("live.transcript",
            JSONValue::object({{"role", JSONValue("assistant")}, {"text", JSONValue("Sure")}}));
    EXPECT_EQ(overlay->calls.back(), "say Sure");

    commands({{"w1", "wait 1000"}});
    const size_t before = overlay->calls.size();
    deliver("live.activity", JSONValue::object({{"who", JSONValue("user")}, {"active", JSONValue(true)}}));
    EXPECT_EQ(overlay->calls.size(), before) << "a command runs";
    advance(1);
    deliver("live.activity",
            JSONValue::object(
                {{"who", JSONValue("user")}, {"active", JSONValue(true)}, {"interrupted", JSONValue(true)}}));
    EXPECT_EQ(overlay->calls.back(), "set listening 'Listening'");
    EXPECT_EQ(calls("audioOut.flush").size(), 1u);

    deliver("live.state",
            JSONValue::object({{"on", JSONValue(false)}, {"error", JSONValue(std::string(45, 'e'))}}));
    EXPECT_FALSE(session->live());
    EXPECT_EQ(calls("audioOut.flush").size(), 2u);
    EXPECT_EQ(overlay->calls[overlay->calls.size() - 2], "set idle ''");
    EXPECT_EQ(overlay->calls.back(), "showError " + std::string(40, 'e'));
    EXPECT_EQ(seen, (std::vector<std::string>{"on", "user", "assistant", "user", "user", "off"}));
}

TEST_F(RequestsTest, VoiceIsPlayedOnlyWhenAskedForAndNotWhileStopped) {
    open();
    link->deliverMedia(MediaFrame{MediaFrame::Kind::voice, 0, 1, {1, 0, 2, 0}});
    settle();
    EXPECT_TRUE(calls("audioOut.schedule").empty()) << "voice playback is off";
    session->close();
    settle();

    config.speakLive = true;
    open();
    link->deliverMedia(MediaFrame{MediaFrame::Kind::jpeg, 0, 1, {1, 0, 2, 0}});
    link->deliverMedia(MediaFrame{MediaFrame::Kind::voice, 0, 1, {1, 0, 2, 0}});
    settle();
    EXPECT_EQ(calls("audioOut.schedule").size(), 1u);
    userKey(escape);
    userKey(escape);
    ASSERT_TRUE(session->stopped());
    link->deliverMedia(MediaFrame{MediaFrame::Kind::voice, 0, 2, {1, 0, 2, 0}});
    settle();
    EXPECT_EQ(calls("audioOut.schedule").size(), 1u);

    session->startLive(std::nullopt);
    session->startLive("openai");
    settle();
    auto starts = link->envelopes("live.start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].data, JSONValue::object());
    EXPECT_EQ(starts[1].data, JSONValue::object({{"provider", JSONValue("openai")}}));
    EXPECT_FALSE(session->stopped());
    link->deliverMedia(MediaFrame{MediaFrame::Kind::voice, 0, 3, {1, 0, 2, 0}});
    settle();
    EXPECT_EQ(calls("audioOut.schedule").size(), 2u);
    session->stopLive();
    settle();
    EXPECT_EQ(link->envelopes("live.stop").back().data, JSONValue::object());
    EXPECT_EQ(calls("audioOut.flush").size(), 2u) << "the double Esc flushed, then the stop";
}

TEST_F(RequestsTest, MicrophoneAudioGoesOutAsNumberedFrames) {
    open();
    deliver("session.created", JSONValue::object({{"session", JSONValue("s1")}}));
    link->clearSent();
    session->sendAudio({9, 8, 7, 6}, 42);
    auto frames = link->frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].kind, MediaFrame::Kind::pcm16);
    EXPECT_EQ(frames[0].seq, 42u);
    EXPECT_EQ(frames[0].payload, (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_DOUBLE_EQ(frames[0].ts, session->clock().now());
}

TEST_F(RequestsTest, AudioOfTheHandshakeWaitsForTheSessionAndItsEndWaitsForTheAudio) {
    make();
    session->start();
    // Talking starts while the link is still opening, and ends before the brain has named the session.
    session->sendAudio({1, 1}, 1);
    link->open();
    settle();
    session->sendAudio({2, 2}, 2);
    session->endAudio();
    settle();
    EXPECT_TRUE(link->frames().empty()) << "nothing before the session exists";
    EXPECT_TRUE(link->envelopes("input.audio.end").empty());

    deliver("session.created", JSONValue::object({{"session", JSONValue("s1")}}));
    session->sendAudio({3, 3}, 3);
    std::vector<std::string> order;
    for (const auto& sent : link->sent()) {
        if (sent.frame) order.push_back("frame " + std::to_string(sent.frame->seq));
        if (sent.envelope && sent.envelope->type != "session.create") order.push_back(sent.envelope->type);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"frame 1", "frame 2", "input.audio.end", "frame 3"}));
    EXPECT_EQ(link->envelopes("input.audio.end").at(0).session, "s1");

    // After the session ends nothing more goes out, held or not.
    session->close();
    session->sendAudio({4, 4}, 4);
    EXPECT_EQ(link->frames().size(), 3u);
}

}  // namespace
}  // namespace taluvar
