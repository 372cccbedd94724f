#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "backends/sim/SimDesktop.h"
#include "client/session/ClientSession.h"
#include "core/commands/Keys.h"
#include "support/session/RecordingOverlay.h"
#include "support/session/ScriptedLink.h"

namespace taluvar::support {

// A session on the simulated desktop (one 1280 x 800 display at scale 1), with
// a manual dispatcher and clock, a scripted brain link and, unless a test
// says otherwise, a recording overlay. Work on the session's queues runs on
// their own threads; settle() waits for it and runs what it posts back.
class SessionFixture : public ::testing::Test {
  protected:
    static constexpr int32_t ownPid = 100;
    static constexpr int32_t appPid = 500;
    static constexpr uint16_t escape = 53;

    void SetUp() override {
        desktop->setDisplays({{1, Rect(0, 0, 1280, 800), DisplayMode{1280, 1280}}}, 1);
        desktop->setFramebuffer(1280, 800, 0xFF202020);
        desktop->setLayouts(sim::usLayout(), sim::usLayout());
        desktop->setCurrentPid(ownPid);
        desktop->addProcess(ownPid, ProcessStartTime{1, 0});
        desktop->setPointer(Point{640, 400});
        config.capture.maxEdge = 1280;   // frame pixels are screen points
        config.capture.targetWait = 0;   // the manual clock would never end the wait
        config.flyBeforeActing = false;  // the flight tests turn it on and land the buddy themselves
    }

    void TearDown() override {
        if (session) {
            session->close();
            settle();
        }
        session.reset();
        settle();
    }

    // A session of the fixture's configuration, its events recorded.
    std::shared_ptr<ClientSession> make(bool withOverlay = true) {
        SessionServices services;
        services.platform = platform;
        services.mainThread = dispatcher;
        services.scheduler = scheduler;
        services.makeLink = [this](const std::string&) {
            auto made = std::make_unique<ScriptedLink>(dispatcher);
            link = made.get();
            return made;
        };
        services.uptime = [s = scheduler] { return static_cast<uint64_t>(s->now() * 1e9); };
        services.sleep = [](std::chrono::milliseconds) {};
        services.work = work;
        services.axWork = axWork;
        services.captureQueue = captureQueue;
        services.crashRelease = crashRelease;
        services.probe = probe;
        session = ClientSession::make(config, withOverlay ? overlay : nullptr, services);
        SessionEvents& e = session->events();
        e.log = [this](const std::string& line) { logs.push_back(line); };
        e.disconnected = [this](const DisconnectReason& reason) {
            disconnects.push_back(reason.text);
            disconnectKinds.push_back(reason.kind);
        };
        e.label = [this](const LabelUpdated& l) {
            labels.push_back(l.label + (l.detail ? " " + *l.detail : ""));
        };
        e.commandDone = [this](const WireCommand& c, const ExecOutcome& o) {
            done.push_back(c.cmd_id + (o.ok ? " ok" : " " + o.error.value_or("")));
        };
        e.userStopped = [this] { ++userStops; };
        e.captureError = [this](const CaptureError& error) { captureErrors.push_back(error.message); };
        e.frame = [this](const CapturedFrame& f) { frameSeqs.push_back(f.seq); };
        return session;
    }

    // Started, the link open and the first frame sent.
    void open(bool withOverlay = true, bool withFrame = true) {
        make(withOverlay);
        session->start();
        link->open();
        settle();
        if (withFrame) frame();
    }

    void settle() {
        for (int round = 0; round < 1000; ++round) {
            work->sync([] {});
            axWork->sync([] {});
            captureQueue->sync([] {});
            if (dispatcher->runPending() == 0) return;
        }
        ADD_FAILURE() << "the session never settled";
    }

    void advance(double seconds) {
        scheduler->advanceSeconds(seconds);
        settle();
    }

    // One frame of the framebuffer through the session's capturer.
    void frame() {
        desktop->deliverFrame();
        settle();
    }

    void deliver(const std::string& type, JSONValue data) {
        link->deliver(type, std::move(data));
        settle();
    }

    // A batch of commands of one mode: {id, line} pairs.
    void commands(const std::vector<std::pair<std::string, std::string>>& cmds,
                  std::optional<std::string> mode = std::nullopt,
                  std::optional<uint32_t> frameSeq = std::nullopt) {
        JSONValue::Array list;
        std::string m = mode ? *mode : std::string(rawValue(config.mode));
        for (const auto& [id, line] : cmds)
            list.push_back(JSONValue::object(
                {{"cmd_id", JSONValue(id)}, {"line", JSONValue(line)}, {"mode", JSONValue(m)}}));
        JSONValue batch = JSONValue::object({{"cmds", JSONValue(std::move(list))}});
        if (frameSeq) batch.set("frame_seq", JSONValue(double(*frameSeq)));
        deliver("computer.commands", batch);
    }

    // The one result of each "computer.command.results" sent, in order.
    std::vector<JSONValue> results() const {
        std::vector<JSONValue> out;
        for (const Envelope& e : link->envelopes("computer.command.results")) {
            const JSONValue::Array* list = e.data["results"] ? e.data["results"]->asArray() : nullptr;
            EXPECT_TRUE(list && list->size() == 1) << e.data.write();
            if (list && !list->empty()) out.push_back(list->front());
        }
        return out;
    }
    static std::string text(const JSONValue& v, std::string_view key) {
        const JSONValue* member = v[key];
        return member && member->asString() ? *member->asString() : std::string("<none>");
    }

    std::vector<Envelope> nacks() const { return link->envelopes("computer.input.nack"); }

    void userKey(uint16_t code) {
        MonitoredEvent e;
        e.kind = MonitoredEvent::Kind::keyDown;
        e.keyCode = code;
        desktop->userInput(e);
        settle();
    }
    void userMoves(int count) {
        for (int i = 0; i < count; ++i) desktop->userInput(MonitoredEvent{MonitoredEvent::Kind::mouseMove});
        settle();
    }

    std::vector<InjectedEvent> injected() const {
        std::vector<InjectedEvent> out;
        for (const auto& [event, target] : desktop->injected()) out.push_back(event);
        return out;
    }

    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform platform = desktop->platform();
    std::shared_ptr<sim::ManualDispatcher> dispatcher = std::make_shared<sim::ManualDispatcher>();
    std::shared_ptr<sim::ManualScheduler> scheduler = std::make_shared<sim::ManualScheduler>(10.0);
    std::shared_ptr<SerialQueue> work = std::make_shared<SerialQueue>("taluvar.exec");
    std::shared_ptr<SerialQueue> axWork = std::make_shared<SerialQueue>("taluvar.ax");
    std::shared_ptr<SerialQueue> captureQueue = std::make_shared<SerialQueue>("taluvar.capture");
    std::shared_ptr<CrashRelease> crashRelease;
    CommandProbe probe;
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
    SessionConfig config;
    std::shared_ptr<ClientSession> session;
    ScriptedLink* link = nullptr;

    std::vector<std::string> logs, disconnects, labels, done, captureErrors;
    std::vector<DisconnectReason::Kind> disconnectKinds;
    std::vector<uint32_t> frameSeqs;
    int userStops = 0;
};

}  // namespace taluvar::support
