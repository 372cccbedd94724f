// One client session on the simulated desktop, fed the brain's envelopes and
// binary frames, the user's input and the passing of time, one line of the
// input at a time. After each step the session must hold to its promises:
// commands run one at a time in arrival order, each is answered exactly once
// or reported in a nack, and nothing stays held after a halt.
//
// Lines: "e" + envelope JSON, "m" + binary frame bytes, "f" a screen frame,
// "a" + milliseconds to wait, "l" land the buddy, "k" Esc, "v" a quick run of
// pointer moves, "d" a click, "r" a new request, "x" a stop, "o" the overlay's
// stop button, "y" an approval, "z" the brain hangs up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "backends/sim/SimDesktop.h"
#include "client/session/ClientSession.h"
#include "support/session/RecordingOverlay.h"
#include "support/session/ScriptedLink.h"

namespace {

using namespace taluvar;

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "session invariant broken: %s\n", what.c_str());
    __builtin_trap();
}

struct Queues {
    std::shared_ptr<SerialQueue> work = std::make_shared<SerialQueue>("taluvar.exec");
    std::shared_ptr<SerialQueue> ax = std::make_shared<SerialQueue>("taluvar.ax");
    std::shared_ptr<SerialQueue> capture = std::make_shared<SerialQueue>("taluvar.capture");
};

class Harness {
  public:
    explicit Harness(Queues& queues) : m_queues(queues) {
        desktop->setDisplays({{1, Rect(0, 0, 320, 200), DisplayMode{320, 320}}}, 1);
        desktop->setFramebuffer(320, 200, 0xFF101010);
        desktop->setLayouts(sim::usLayout(), sim::usLayout());
        desktop->setCurrentPid(100);
        desktop->setPointer(Point{10, 10});
        SessionConfig config;
        config.mode = InputMode::drive;
        config.driveConsent = true;
        config.speakLive = true;
        config.capture.targetWait = 0;
        SessionServices services;
        services.platform = desktop->platform();
        services.mainThread = dispatcher;
        services.scheduler = scheduler;
        services.makeLink = [this](const std::string&) {
            auto made = std::make_unique<support::ScriptedLink>(dispatcher);
            link = made.get();
            return made;
        };
        services.uptime = [s = scheduler] { return static_cast<uint64_t>(s->now() * 1e9); };
        services.sleep = [](std::chrono::milliseconds) {};
        services.work = queues.work;
        services.axWork = queues.ax;
        services.captureQueue = queues.capture;
        session = ClientSession::make(config, overlay, services);
        session->start();
        link->open();
        settle();
        screenFrame();
    }
    ~Harness() {
        session->close();
        settle();
        m_hungUp = true;  // closing drops what is left without a word
        check();
        session.reset();
        settle();
    }

    void step(std::string_view line) {
        if (line.empty()) return;
        const std::string_view rest = line.substr(1);
        switch (line[0]) {
            case 'e':
                envelope(rest);
                break;
            case 'm':
                try {
                    link->deliverMedia(MediaFrame::decode(std::span<const uint8_t>(
                        reinterpret_cast<const uint8_t*>(rest.data()), rest.size())));
                } catch (const MediaFrame::DecodeError&) {
                }
                break;
            case 'f':
                ++m_fills;
                desktop->fill(Rect(double(m_fills % 300), 20, 8, 8), 0xFF000000u | m_fills * 2654435761u);
                screenFrame();
                break;
            case 'a': {
                int64_t ms = 0;
                for (char c : rest.substr(0, 6))
                    if (c >= '0' && c <= '9') ms = ms * 10 + (c - '0');
                scheduler->advance(std::chrono::milliseconds(ms));
                break;
            }
            case 'l':
                overlay->land();
                break;
            case 'k': {
                MonitoredEvent esc{MonitoredEvent::Kind::keyDown};
                esc.keyCode = 53;
                desktop->userInput(esc);
                break;
            }
            case 'v':
                for (int i = 0; i < 3; ++i)
                    desktop->userInput(MonitoredEvent{MonitoredEvent::Kind::mouseMove});
                break;
            case 'd':
                desktop->userInput(MonitoredEvent{MonitoredEvent::Kind::mouseDown});
                break;
            case 'r':
                session->sendText("go");
                break;
            case 'x':
                session->userStop();
                break;
            case 'o':
                if (overlay->onStop) overlay->onStop();
                break;
            case 'y':
                if (overlay->onConfirm) overlay->onConfirm("k", true);
                break;
            case 'z':
                link->end("gone");
                m_hungUp = true;
                break;
            default:
                break;
        }
        settle();
        check();
    }

  private:
    void settle() {
        for (int round = 0; round < 10000; ++round) {
            m_queues.work->sync([] {});
            m_queues.ax->sync([] {});
            m_queues.capture->sync([] {});
            if (dispatcher->runPending() == 0) return;
        }
        broken("the session never settles");
    }

    void screenFrame() {
        desktop->deliverFrame();
        settle();
    }

    // What the brain expects back, read the way the session reads it.
    void envelope(std::string_view text) {
        Envelope e;
        try {
            e = Envelope::decode(text);
        } catch (const std::exception&) {
            return;  // the connection drops what does not decode
        }
        if (!m_hungUp && e.type == "computer.label.updated") {
            try {
                std::string label = e.payload<LabelUpdated>().label;
                if (label == "Paused" || label == "Listening") m_haltPending = true;
            } catch (const std::exception&) {
            }
        }
        if (!m_hungUp && e.type == "computer.commands") {
            try {
                for (const WireCommand& c : e.payload<CommandsEvent>().cmds) m_pendingIds.push_back(c.cmd_id);
            } catch (const std::exception&) {
            }
        }
        link->deliver(std::move(e));
    }

    void check() {
        if (m_haltPending) {
            // A silent halt drops everything that was waiting before the commands just sent.
            m_haltPending = false;
            expected.clear();
            requireNothingHeld("a label halt");
        }
        for (std::string& id : m_pendingIds) expected.push_back(std::move(id));
        m_pendingIds.clear();
        if (m_hungUp) expected.clear();

        std::vector<support::ScriptedLink::Sent> sent = link->sent();
        for (; m_seen < sent.size(); ++m_seen) {
            const auto& s = sent[m_seen];
            if (!s.envelope) continue;
            if (s.envelope->type == "computer.command.results") {
                auto results = s.envelope->data.decode<CommandResults>().results;
                if (results.size() != 1) broken("a results message holds other than one result");
                if (expected.empty() || expected.front() != results[0].cmd_id)
                    broken("result for " + results[0].cmd_id + " out of turn or twice");
                expected.pop_front();
            } else if (s.envelope->type == "computer.input.nack") {
                InputNack nack = s.envelope->data.decode<InputNack>();
                if (!std::equal(nack.cmd_ids.begin(), nack.cmd_ids.end(), expected.begin(), expected.end()))
                    broken("a nack does not name exactly the commands dropped");
                expected.clear();
                requireNothingHeld("a nack");
            }
        }
        if (session->busy() != !expected.empty()) broken("busy does not match the commands outstanding");
    }

    void requireNothingHeld(const std::string& after) {
        if (!session->executor().held().isEmpty() || !session->executor().heldBoard()->read().empty())
            broken("input still held after " + after);
    }

    Queues& m_queues;
    uint32_t m_fills = 0;
    size_t m_seen = 0;
    bool m_hungUp = false;
    bool m_haltPending = false;
    std::vector<std::string> m_pendingIds;

  public:
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    std::shared_ptr<sim::ManualDispatcher> dispatcher = std::make_shared<sim::ManualDispatcher>();
    std::shared_ptr<sim::ManualScheduler> scheduler = std::make_shared<sim::ManualScheduler>(10.0);
    std::shared_ptr<support::RecordingOverlay> overlay = std::make_shared<support::RecordingOverlay>();
    std::shared_ptr<ClientSession> session;
    support::ScriptedLink* link = nullptr;
    // Commands received and not yet answered or reported, oldest first.
    std::deque<std::string> expected;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Queues queues;
    Harness harness(queues);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t steps = 0;
    while (!input.empty() && steps++ < 200) {
        size_t end = input.find('\n');
        harness.step(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    return 0;
}
