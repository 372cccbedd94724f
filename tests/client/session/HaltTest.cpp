#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include "client/input/KeyboardLayout.h"
#include "client/session/SessionFixture.h"
#include "support/ChildRun.h"

namespace taluvar {
namespace {

// The speaker, telling the test when a halt flushes it.
class FlushHookAudio final : public AudioOutput {
  public:
    explicit FlushHookAudio(std::shared_ptr<AudioOutput> inner) : m_inner(std::move(inner)) {}
    PlatformStatus start() override { return m_inner->start(); }
    void schedule(std::vector<float> samples) override { m_inner->schedule(std::move(samples)); }
    void flush() override {
        m_inner->flush();
        if (onFlush) onFlush();
    }
    void stop() override { m_inner->stop(); }
    std::function<void()> onFlush;

  private:
    std::shared_ptr<AudioOutput> m_inner;
};

// Holds the execution queue until opened.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return open; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

class HaltTest : public support::SessionFixture {
  protected:
    void drive() {
        config.mode = InputMode::drive;
        config.driveConsent = true;
    }
    InputNack nack(size_t i) { return nacks().at(i).data.decode<InputNack>(); }
    bool logged(const std::string& line) { return std::find(logs.begin(), logs.end(), line) != logs.end(); }
    std::vector<std::string> keyUps() {
        std::vector<std::string> out;
        for (const InjectedEvent& e : injected())
            if (e.kind == InjectedEvent::Kind::keyUp) out.push_back(std::to_string(e.keyCode));
        return out;
    }
};

TEST_F(HaltTest, DoubleEscWhileAClickExecutesDropsItAndTheQueueInOneNack) {
    drive();
    config.interruptOnUserInput = false;  // the first Esc alone does nothing
    config.speakLive = true;
    auto audio = std::make_shared<FlushHookAudio>(platform.audioOut);
    platform.audioOut = audio;
    open();
    link->deliverMedia(MediaFrame{MediaFrame::Kind::voice, 0, 1, {1, 0, 2, 0}});
    commands({{"c0", "hold shift"}});
    ASSERT_EQ(results().size(), 1u);

    // The click reaches the execution queue and waits there until the halt flushes speech.
    Gate gate;
    audio->onFlush = [&] { gate.release(); };
    work->async([&] { gate.wait(); });
    link->deliver("computer.commands",
                  JSONValue::object({{"cmds", JSONValue::array({
                                                  JSONValue::object({{"cmd_id", JSONValue("c1")},
                                                                     {"line", JSONValue("click 100 100")},
                                                                     {"mode", JSONValue("drive")}}),
                                                  JSONValue::object({{"cmd_id", JSONValue("c2")},
                                                                     {"line", JSONValue("press a")},
                                                                     {"mode", JSONValue("drive")}}),
                                                  JSONValue::object({{"cmd_id", JSONValue("c3")},
                                                                     {"line", JSONValue("type x")},
                                                                     {"mode", JSONValue("drive")}}),
                                              })}}));
    dispatcher->runPending();
    ASSERT_TRUE(session->busy());
    MonitoredEvent esc{MonitoredEvent::Kind::keyDown};
    esc.keyCode = escape;
    desktop->userInput(esc);
    desktop->userInput(esc);
    dispatcher->runPending();  // the halt, which opens the gate as it flushes speech
    settle();

    ASSERT_EQ(nacks().size(), 1u);
    EXPECT_EQ(nack(0), (InputNack{NackScope::escape, {"c1", "c2", "c3"}, {"shift"}}));
    EXPECT_TRUE(logged(R"(nack escape cmds=["c1", "c2", "c3"] released=["shift"])"));
    EXPECT_EQ(results().size(), 1u) << "the click's result never reaches the brain";
    EXPECT_EQ(keyUps(), (std::vector<std::string>{std::to_string(*Keys::code("shift"))}));
    EXPECT_EQ(overlay->calls.back(), "set paused 'Stopped'");
    EXPECT_EQ(userStops, 1);
    EXPECT_TRUE(session->stopped());
    EXPECT_FALSE(session->busy());

    commands({{"c4", "click 5 5"}});
    EXPECT_EQ(text(results().back(), "error"), "mode_unavailable");
    link->deliverMedia(MediaFrame{MediaFrame::Kind::voice, 0, 2, {1, 0, 2, 0}});
    settle();
    EXPECT_EQ(desktop->scheduledAudio().size(), 0u) << "no speech while stopped";
    session->sendText("again");
    settle();
    commands({{"c5", "click 5 5"}});
    EXPECT_EQ(*results().back()["ok"], JSONValue(true));
}

TEST_F(HaltTest, DoubleEscLetsGoBeforeTheMainThreadRunsAndTheHaltReportsItWithoutLettingGoTwice) {
    drive();
    config.interruptOnUserInput = false;
    open();
    commands({{"c1", "hold shift"}, {"c2", "hold mouse"}});
    ASSERT_EQ(results().size(), 2u);
    MonitoredEvent esc{MonitoredEvent::Kind::keyDown};
    esc.keyCode = escape;
    desktop->userInput(esc);
    desktop->userInput(esc);
    // Nothing has run on the main thread yet.
    EXPECT_EQ(keyUps(), (std::vector<std::string>{std::to_string(*Keys::code("shift"))}));
    auto buttonUps = [this] {
        std::vector<InjectedEvent> all = injected();
        return std::count_if(all.begin(), all.end(),
                             [](const InjectedEvent& e) { return e.kind == InjectedEvent::Kind::mouseUp; });
    };
    EXPECT_EQ(buttonUps(), 1);
    EXPECT_TRUE(nacks().empty());

    settle();
    ASSERT_EQ(nacks().size(), 1u);
    EXPECT_EQ(nack(0), (InputNack{NackScope::escape, {}, {"mouse_left", "shift"}}));
    EXPECT_EQ(keyUps().size(), 1u) << "let go of once";
    EXPECT_EQ(buttonUps(), 1);
    EXPECT_TRUE(session->stopped());
    EXPECT_EQ(userStops, 1);
}

TEST_F(HaltTest, WhileBusyTheFirstEscTakesOverAndTheSecondStops) {
    drive();
    open();
    commands({{"w1", "wait 5000"}, {"c2", "click 1 1"}});
    userKey(escape);
    ASSERT_EQ(nacks().size(), 1u);
    EXPECT_EQ(nack(0), (InputNack{NackScope::userInput, {"w1", "c2"}, {}}));
    EXPECT_FALSE(session->stopped());
    userKey(escape);
    ASSERT_EQ(nacks().size(), 2u);
    EXPECT_EQ(nack(1), (InputNack{NackScope::escape, {}, {}}));
    EXPECT_TRUE(session->stopped());
    advance(6);
    EXPECT_TRUE(results().empty());
}

TEST_F(HaltTest, TakingOverWhileTheAgentHoldsAKeyLetsItGo) {
    drive();
    open();
    commands({{"c1", "hold shift"}});
    ASSERT_FALSE(session->busy());
    userMoves(2);
    EXPECT_TRUE(nacks().empty()) << "two movements are a nudge";
    userMoves(3);
    ASSERT_EQ(nacks().size(), 1u);
    EXPECT_EQ(nack(0), (InputNack{NackScope::userInput, {}, {"shift"}}));
    EXPECT_TRUE(logged(R"(nack user-input cmds=[] released=["shift"])"));
    EXPECT_EQ(keyUps(), (std::vector<std::string>{std::to_string(*Keys::code("shift"))}));
    EXPECT_FALSE(session->stopped());

    // Nothing queued, in flight or held: the user's click interrupts nothing.
    desktop->userInput(MonitoredEvent{MonitoredEvent::Kind::mouseDown});
    settle();
    EXPECT_EQ(nacks().size(), 1u);
    commands({{"c2", "click 3 3"}});
    EXPECT_EQ(*results().back()["ok"], JSONValue(true));
}

TEST_F(HaltTest, APausedLabelDropsAndReleasesWithoutANack) {
    drive();
    open();
    commands({{"c1", "hold cmd"}, {"w2", "wait 3000"}, {"c3", "click 1 1"}});
    ASSERT_TRUE(session->busy());
    logs.clear();
    deliver("computer.label.updated", JSONValue::object({{"label", JSONValue("Paused")}}));
    EXPECT_FALSE(session->busy());
    EXPECT_TRUE(nacks().empty());
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(keyUps(), (std::vector<std::string>{std::to_string(*Keys::code("cmd"))}));
    advance(4);
    EXPECT_EQ(results().size(), 1u);
}

TEST_F(HaltTest, TheStopControlAlwaysTellsTheBrain) {
    open();
    ASSERT_TRUE(overlay->onStop);
    overlay->onStop();
    settle();
    ASSERT_EQ(nacks().size(), 1u);
    EXPECT_EQ(nack(0), (InputNack{NackScope::escape, {}, {}}));
    EXPECT_TRUE(logged("nack escape cmds=[] released=[]"));
    EXPECT_EQ(userStops, 1);
    EXPECT_TRUE(session->stopped());
}

// Posts through the desktop's injector, except the release of one key, which
// the display refuses or which throws.
class OneKeyUpFails final : public InputInjector {
  public:
    enum class How { refused, thrown };
    OneKeyUpFails(std::shared_ptr<InputInjector> inner, uint16_t code, How how)
        : m_inner(std::move(inner)), m_code(code), m_how(how) {}
    bool canInject() const override { return m_inner->canInject(); }
    PlatformStatus inject(const InjectedEvent& e, const PostTarget& target) override {
        if (e.kind == InjectedEvent::Kind::keyUp && e.keyCode == m_code) {
            if (m_how == How::thrown) throw std::runtime_error("the display went away");
            return PlatformError{"the display refused it"};
        }
        return m_inner->inject(e, target);
    }
    PlatformStatus sync() override { return m_inner->sync(); }

  private:
    std::shared_ptr<InputInjector> m_inner;
    uint16_t m_code;
    How m_how;
};

TEST_F(HaltTest, AReleaseThatFailsIsLoggedAndTheNackNamesOnlyWhatWasReleased) {
    drive();
    const std::shared_ptr<InputInjector> desktopInput = platform.input;
    for (auto how : {OneKeyUpFails::How::refused, OneKeyUpFails::How::thrown}) {
        SCOPED_TRACE(how == OneKeyUpFails::How::thrown ? "thrown" : "refused");
        if (session) session->close();
        settle();
        platform.input = std::make_shared<OneKeyUpFails>(desktopInput, *Keys::code("a"), how);
        open();
        commands({{"c1", "hold shift"}, {"c2", "hold a"}});
        ASSERT_EQ(results().size(), 2u);
        logs.clear();
        const size_t before = keyUps().size();

        session->userStop();
        settle();
        ASSERT_EQ(nacks().size(), 1u);
        EXPECT_EQ(nack(0), (InputNack{NackScope::escape, {}, {"shift"}}));
        EXPECT_TRUE(logged(R"(nack escape cmds=[] released=["shift"])")) << ::testing::PrintToString(logs);
        const bool failureLogged = std::any_of(logs.begin(), logs.end(), [](const std::string& line) {
            return line.rfind(R"(release failed: ["a"]: )", 0) == 0;
        });
        EXPECT_TRUE(failureLogged) << ::testing::PrintToString(logs);
        // The key that could be let go of was, even though the other one failed first.
        const std::vector<std::string> ups = keyUps();
        EXPECT_EQ(std::vector<std::string>(ups.begin() + static_cast<std::ptrdiff_t>(before), ups.end()),
                  (std::vector<std::string>{std::to_string(*Keys::code("shift"))}));
    }
}

// Writes each released event to a pipe, so the parent sees what a child let go of before it died.
class PipeInjector final : public InputInjector {
  public:
    explicit PipeInjector(int fd) : m_fd(fd) {}
    bool canInject() const override { return true; }
    PlatformStatus inject(const InjectedEvent& e, const PostTarget&) override {
        std::string line = e.kind == InjectedEvent::Kind::mouseUp ? "button up" : "other";
        line += QCoreApplication::instance() ? " (application alive)\n" : "\n";
        (void)::write(m_fd, line.data(), line.size());
        return {};
    }

  private:
    int m_fd;
};

TEST_F(HaltTest, TerminationWhileTheMouseButtonIsHeldReleasesItThenEndsByTheSignal) {
    auto run = test::ChildRun::of([this](int out) {
        // First, before the child starts any thread of its own.
        crashRelease = std::make_shared<CrashRelease>(std::make_shared<PipeInjector>(out),
                                                      std::make_shared<KeyboardLayout>());
        if (!crashRelease->install()) ::_exit(2);
        // The parent's queues have no threads here; they are never joined.
        (void)new std::vector<std::shared_ptr<SerialQueue>>{work, axWork, captureQueue};
        work = std::make_shared<SerialQueue>("taluvar.exec");
        axWork = std::make_shared<SerialQueue>("taluvar.ax");
        captureQueue = std::make_shared<SerialQueue>("taluvar.capture");
        drive();
        open();
        commands({{"c1", "hold mouse"}});
        if (results().size() != 1 || crashRelease->current() != session.get()) ::_exit(3);
        ::kill(::getpid(), SIGTERM);
        ::sleep(10);
        ::_exit(4);
    });
    EXPECT_TRUE(run.signalled(SIGTERM)) << "status " << run.status;
    EXPECT_EQ(run.output.rfind("button up", 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST_F(HaltTest, AtANormalExitHeldInputIsReleasedBeforeTheApplicationObjectGoes) {
    auto run = test::ChildRun::of([this](int out) {
        crashRelease = std::make_shared<CrashRelease>(std::make_shared<PipeInjector>(out),
                                                      std::make_shared<KeyboardLayout>());
        if (!crashRelease->install()) ::_exit(2);
        (void)new std::vector<std::shared_ptr<SerialQueue>>{work, axWork, captureQueue};
        work = std::make_shared<SerialQueue>("taluvar.exec");
        axWork = std::make_shared<SerialQueue>("taluvar.ax");
        captureQueue = std::make_shared<SerialQueue>("taluvar.capture");
        {
            int argc = 1;
            char name[] = "child";
            char* argv[] = {name, nullptr};
            QCoreApplication app(argc, argv);
            drive();
            open();
            commands({{"c1", "hold mouse"}});
            if (results().size() != 1) ::_exit(3);
        }
        ::_exit(0);
    });
    EXPECT_TRUE(run.exited(0)) << "status " << run.status;
    EXPECT_EQ(run.output, "button up (application alive)\n");
}

}  // namespace
}  // namespace taluvar
