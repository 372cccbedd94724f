// The command round trip of a client session in drive mode without an
// overlay: a brain on a thread of its own sends "click X Y" and times the
// arrival of its result. The baseline, measured in the same run, is what the
// trip cannot do without: a WebSocket echo of a message of the same size
// between the same two threads, plus a bare XTest click taken by the server.
// The session's probe times each stage of the trip on the real code path, and
// the program prints where the time above the baseline goes.
// The main thread polls its event loop while it waits, so its own wake-ups
// cost nothing here; with --main_thread_sleeps it sleeps in the event loop
// between messages, as the application's does, and each hop to it pays one.
// Run inside scripts/with-session.
#include <benchmark/benchmark.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "backends/x11/X11Connection.h"
#include "backends/x11/X11Platform.h"
#include "client/platform/OwnWindows.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/SteadyScheduler.h"
#include "client/session/ClientSession.h"
#include "support/TimingReporter.h"

namespace {

using namespace taluvar;
using Clock = std::chrono::steady_clock;

// Ten rounds of each, in random order, so the machine's noise falls on all three alike.
constexpr int rounds = 100;
constexpr int repetitions = 10;
std::map<std::string, std::vector<double>> samplesUs;

// The latest time each stage of a command was reached, from the session's probe.
constexpr size_t stageCount = static_cast<size_t>(CommandStage::resultSent) + 1;
std::array<std::atomic<Clock::rep>, stageCount> stageTicks{};

void reached(CommandStage stage) {
    stageTicks[static_cast<size_t>(stage)].store(Clock::now().time_since_epoch().count());
}

// The legs of the trip, each from the end of the one before: the brain's
// message to the session's dispatch, the stages in between, and the result
// back to the brain. The first and last legs hold the wire, the main thread's
// wake and the link's decoding; each is about half the echo.
struct Leg {
    const char* name;
    std::optional<CommandStage> end;  // none: the result's arrival at the brain
};
const Leg legs[] = {
    {"brain to dispatch (wire, read, decode)", CommandStage::dispatched},
    {"dispatch to the execution queue", CommandStage::handedToWork},
    {"execution queue wakes", CommandStage::executing},
    {"plan and post the events", CommandStage::syncing},
    {"X sync (the server takes them)", CommandStage::synced},
    {"outcome ready", CommandStage::executed},
    {"back on the main thread", CommandStage::returned},
    {"finish, encode and send the result", CommandStage::resultSent},
    {"result to the brain (wire, wake)", std::nullopt},
};

bool mainThreadSleeps = false;

// Runs the main thread's event loop until the test passes.
bool spinUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        if (mainThreadSleeps) {
            // Woken by its own work, the session's timers, or the brain once done.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
    }
    return true;
}

// From the brain's thread, after the timing: a sleeping main thread sees the end.
void wakeMain() {
    if (mainThreadSleeps)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// The brain, on its own thread as it would be in its own process: it answers
// the handshake, keeps the newest frame and times each command to its result.
class Brain {
  public:
    Brain() {
        m_thread.start();
        onBrain([this] {
            m_server = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QWebSocketServer::newConnection, [this] { accepted(); });
        });
    }
    ~Brain() {
        onBrain([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }

    [[nodiscard]] std::string url() const {
        return "ws://127.0.0.1:" + std::to_string(m_port) + "/v1/session";
    }
    [[nodiscard]] bool sawFrame() const { return m_frameSeq.load() != 0; }

    // Sends one click; done() turns true when its result is back.
    void click(int n) {
        m_done = false;
        QMetaObject::invokeMethod(m_server, [this, n] {
            m_id = "b" + std::to_string(n);
            JSONValue cmd =
                JSONValue::object({{"cmd_id", JSONValue(m_id)},
                                   {"line", JSONValue("click " + std::to_string(400 + n % 2) + " 300")},
                                   {"mode", JSONValue("drive")}});
            QString text = encode("computer.commands",
                                  JSONValue::object({{"cmds", JSONValue::array({cmd})},
                                                     {"frame_seq", JSONValue(double(m_frameSeq.load()))}}));
            m_sent = Clock::now();
            m_peer->sendTextMessage(text);
        });
    }
    [[nodiscard]] bool done() const { return m_done.load(); }
    [[nodiscard]] double lastMicroseconds() const { return m_lastUs; }
    [[nodiscard]] const std::string& lastError() const { return m_error; }
    // The last command's, on the same clock as the stages.
    [[nodiscard]] Clock::time_point sentAt() const { return m_sent; }
    [[nodiscard]] Clock::time_point arrivedAt() const { return m_arrived; }

    // The brain's end of the echo baseline: a client of an echo server on the main thread.
    void echoOpen(uint16_t port) {
        onBrain([this, port] {
            m_echo = new QWebSocket;
            m_echo->setParent(m_server);
            QObject::connect(m_echo, &QWebSocket::textMessageReceived, [this](const QString&) {
                m_lastUs = std::chrono::duration<double, std::micro>(Clock::now() - m_sent).count();
                m_done = true;
                wakeMain();
            });
            QObject::connect(m_echo, &QWebSocket::connected, [this] {
                m_done = true;
                wakeMain();
            });
            m_done = false;
            m_echo->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
        });
    }
    void echo(const QString& message) {
        m_done = false;
        QMetaObject::invokeMethod(m_server, [this, message] {
            m_sent = Clock::now();
            m_echo->sendTextMessage(message);
        });
    }

  private:
    template <class F>
    void onBrain(F work) {
        QObject anchor;
        anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&anchor, work, Qt::BlockingQueuedConnection);
    }
    void accepted() {
        m_peer = m_server->nextPendingConnection();
        QObject::connect(m_peer, &QWebSocket::textMessageReceived, [this](const QString& message) {
            // The brain's own reading of the message is not the session's time.
            const Clock::time_point arrived = Clock::now();
            Envelope e = Envelope::decode(message.toStdString());
            if (e.type == "media.frame.meta") {
                m_frameSeq = e.data.decode<FrameMeta>().seq;
            } else if (e.type == "session.create") {
                send("session.created", JSONValue::object({{"session", JSONValue("bench")}}));
            } else if (e.type == "computer.command.results") {
                for (const auto& r : e.data.decode<CommandResults>().results) {
                    if (r.cmd_id != m_id) continue;
                    m_lastUs = std::chrono::duration<double, std::micro>(arrived - m_sent).count();
                    m_arrived = arrived;
                    m_error = r.ok ? std::string() : r.error.value_or("failed");
                    m_done = true;
                    wakeMain();
                }
            }
        });
    }
    static QString encode(const std::string& type, JSONValue data) {
        return QString::fromStdString(
            Envelope{type, Envelope::newID(), std::string("bench"), 0, std::move(data)}.encoded());
    }
    void send(const std::string& type, JSONValue data) {
        if (m_peer) m_peer->sendTextMessage(encode(type, std::move(data)));
    }

    QThread m_thread;
    QWebSocketServer* m_server = nullptr;
    QWebSocket* m_peer = nullptr;
    QWebSocket* m_echo = nullptr;
    uint16_t m_port = 0;
    std::atomic<uint32_t> m_frameSeq{0};
    std::atomic<bool> m_done{false};
    // Written on the brain thread before m_done, read after it.
    std::string m_id;
    Clock::time_point m_sent;
    Clock::time_point m_arrived;
    double m_lastUs = 0;
    std::string m_error;
};

struct Setup {
    std::shared_ptr<QtMainThreadDispatcher> mainThread = std::make_shared<QtMainThreadDispatcher>();
    Brain brain;
    std::shared_ptr<ClientSession> session;

    Setup() {
        Platform platform =
            Platform::make(PlatformEnvironment::fromProcess(), {{"x11", x11Backend(mainThread)}});
        if (platform.unavailable) {
            std::fprintf(stderr, "%s\n", platform.unavailable->message.c_str());
            std::exit(1);
        }
        SessionConfig config;
        config.brainURL = brain.url();
        config.mode = InputMode::drive;
        config.driveConsent = true;
        SessionServices services;
        services.platform = platform;
        services.mainThread = mainThread;
        services.scheduler = std::make_shared<SteadyScheduler>();
        services.ownWindows = std::make_shared<OwnWindows>();
        services.probe = reached;
        session = ClientSession::make(config, nullptr, services);
        session->events().disconnected = [](const DisconnectReason& why) {
            std::fprintf(stderr, "session ended: %s\n", why.text.c_str());
            std::exit(1);
        };
        session->start();
        if (!spinUntil([&] { return brain.sawFrame(); })) {
            std::fprintf(stderr, "no frame reached the brain\n");
            std::exit(1);
        }
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void record(benchmark::State& state, const std::string& name, double us) {
    samplesUs[name].push_back(us);
    state.SetIterationTime(us / 1e6);
}

// Each leg of the last trip, from the stages the probe saw.
void recordLegs(const Brain& brain) {
    auto us = [](Clock::rep from, Clock::rep to) {
        return std::chrono::duration<double, std::micro>(Clock::duration(to - from)).count();
    };
    Clock::rep from = brain.sentAt().time_since_epoch().count();
    for (const Leg& leg : legs) {
        Clock::rep to = leg.end ? stageTicks[static_cast<size_t>(*leg.end)].load()
                                : brain.arrivedAt().time_since_epoch().count();
        samplesUs[leg.name].push_back(us(from, to));
        from = to;
    }
}

void BM_SessionClickRoundTrip(benchmark::State& state) {
    Setup& s = setup();
    int n = 0;
    for (auto _ : state) {
        s.brain.click(++n);
        if (!spinUntil([&] { return s.brain.done(); })) {
            state.SkipWithError("no result");
            return;
        }
        if (!s.brain.lastError().empty()) {
            state.SkipWithError(s.brain.lastError().c_str());
            return;
        }
        record(state, "BM_SessionClickRoundTrip", s.brain.lastMicroseconds());
        recordLegs(s.brain);
    }
}

void BM_WebSocketEcho(benchmark::State& state) {
    Setup& s = setup();
    QWebSocketServer server(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QWebSocketServer::newConnection, [&server] {
        QWebSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QWebSocket::textMessageReceived,
                         [peer](const QString& m) { peer->sendTextMessage(m); });
    });
    s.brain.echoOpen(server.serverPort());
    spinUntil([&] { return s.brain.done(); });
    // About the size of a one-command batch going out and of its result coming back.
    const QString message(260, QLatin1Char('x'));
    for (auto _ : state) {
        s.brain.echo(message);
        spinUntil([&] { return s.brain.done(); });
        record(state, "BM_WebSocketEcho", s.brain.lastMicroseconds());
    }
}

void BM_BareXTestClick(benchmark::State& state) {
    (void)setup();  // the same desktop as the session's trip: capture and the input tap running
    auto conn = X11Connection::open().value();
    xcb_connection_t* c = conn->get();
    int16_t x = 400;
    for (auto _ : state) {
        auto start = Clock::now();
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, conn->root(), x, 300, 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        record(state, "BM_BareXTestClick",
               std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        x = x == 400 ? 401 : 400;
        // Between clicks the event loop runs, as it does between the session's commands.
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_WebSocketEcho)
    ->Iterations(rounds)
    ->Repetitions(repetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareXTestClick)
    ->Iterations(rounds)
    ->Repetitions(repetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionClickRoundTrip)
    ->Iterations(rounds)
    ->Repetitions(repetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--main_thread_sleeps") {
            mainThreadSleeps = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    (void)setup();  // the session is up before anything is timed
    taluvar::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* name : {"BM_WebSocketEcho", "BM_BareXTestClick", "BM_SessionClickRoundTrip"}) {
        const auto& s = samplesUs[name];
        std::printf("%s: p50 %.0f us, p99 %.0f us, mean %.0f us over %zu\n", name, percentile(s, 0.5),
                    percentile(s, 0.99), mean(s), s.size());
    }
    const auto& echo = samplesUs["BM_WebSocketEcho"];
    const auto& xtest = samplesUs["BM_BareXTestClick"];
    const auto& trip = samplesUs["BM_SessionClickRoundTrip"];
    if (!echo.empty() && !xtest.empty() && !trip.empty()) {
        std::printf("main thread %s while it waits\n", mainThreadSleeps ? "sleeps" : "polls");
        std::printf("session click round trip / (WebSocket echo + bare XTest click): %.2fx p50, %.2fx mean\n",
                    percentile(trip, 0.5) / (percentile(echo, 0.5) + percentile(xtest, 0.5)),
                    mean(trip) / (mean(echo) + mean(xtest)));
        // The medians of the legs need not add up to the trip's. The result is
        // written inside the send, so the brain may read it before the send
        // returns: the last leg can be below zero, the last two together not.
        std::printf("where the trip goes (p50, mean; us):\n");
        double sum = 0;
        for (const Leg& leg : legs) {
            const auto& v = samplesUs[leg.name];
            sum += percentile(v, 0.5);
            std::printf("  %-42s %6.1f %6.1f\n", leg.name, percentile(v, 0.5), mean(v));
        }
        std::printf("  %-42s %6.1f\n", "sum of the legs' p50", sum);
        std::printf("  %-42s %6.1f\n", "half the echo (p50), for the wire legs", percentile(echo, 0.5) / 2);
        std::printf("  %-42s %6.1f\n", "bare XTest click (p50), for the sync", percentile(xtest, 0.5));
    }
    setup().session->close();
    return 0;
}
