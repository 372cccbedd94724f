#include "client/session/ClientSession.h"

#include <QString>
#include <QUrl>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "client/brain/BrainConnection.h"
#include "client/capture/Displays.h"
#include "client/input/HeldInputReleaser.h"
#include "client/input/KeyboardLayout.h"
#include "client/input/NativeEventPoster.h"
#include "client/input/PointerSource.h"
#include "client/input/RecordingPoster.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"
#include "core/wire/EventType.h"
#include "core/wire/SessionCreate.h"

namespace taluvar {

namespace {

constexpr size_t unhandledTypeLength = 80;
constexpr size_t shownNoteLength = 40;

template <class Record>
std::optional<Record> decoded(const Envelope& envelope) {
    try {
        return envelope.payload<Record>();
    } catch (const std::exception&) {  // JSONError, or anything a reader throws
        return std::nullopt;
    }
}

std::shared_ptr<EventPoster> posterFor(InputMode mode, const SessionServices& services,
                                       std::shared_ptr<KeyboardLayout> layout) {
    if (mode == InputMode::dryRun) return std::make_shared<RecordingPoster>();
    return NativeEventPoster::forPlatform(services.platform, std::move(layout), services.sleep);
}

}  // namespace

std::shared_ptr<ClientSession> ClientSession::make(SessionConfig config,
                                                   std::shared_ptr<SessionOverlay> overlay,
                                                   SessionServices services) {
    auto session = std::shared_ptr<ClientSession>(
        new ClientSession(std::move(config), std::move(overlay), std::move(services)));
    session->assemble();
    return session;
}

ClientSession::ClientSession(SessionConfig config, std::shared_ptr<SessionOverlay> overlay,
                             SessionServices services)
    : m_config(std::move(config)),
      m_services(std::move(services)),
      m_mainThread(std::this_thread::get_id()),
      m_overlay(std::move(overlay)) {
    SessionClock::UptimeSource uptime =
        m_services.uptime ? m_services.uptime : SessionClock::UptimeSource(SessionClock::systemUptimeNanos);
    m_clock = std::make_shared<SessionClock>(uptime(), uptime);

    const Platform& p = m_services.platform;
    const int32_t ownPid = p.processes ? p.processes->currentPid() : 0;
    m_apps = m_services.apps ? m_services.apps : std::make_shared<Apps>(*p.workspace, *p.windows, ownPid);

    m_work = m_services.work ? m_services.work : std::make_shared<SerialQueue>("taluvar.exec");
    m_axWork = m_services.axWork ? m_services.axWork : std::make_shared<SerialQueue>("taluvar.ax");
    m_captureQueue =
        m_services.captureQueue ? m_services.captureQueue : std::make_shared<SerialQueue>("taluvar.capture");

    m_connection = m_services.makeLink
                       ? m_services.makeLink(m_config.brainURL)
                       : std::make_unique<BrainConnection>(QUrl(QString::fromStdString(m_config.brainURL)));
    m_audio = std::make_shared<AudioOutbox>(
        [link = m_connection.get()](const MediaFrame& frame) { link->send(frame); });
}

void ClientSession::assemble() {
    const Platform& p = m_services.platform;
    const int32_t ownPid = p.processes ? p.processes->currentPid() : 0;
    // The dry-run twin keeps time of its own.
    SessionClock::UptimeSource uptime =
        m_services.uptime ? m_services.uptime : SessionClock::UptimeSource(SessionClock::systemUptimeNanos);
    auto simulationClock = std::make_shared<SessionClock>(uptime(), uptime);
    auto simulation = std::make_shared<Executor>(InputMode::dryRun, std::nullopt,
                                                 std::make_shared<RecordingPoster>(), *simulationClock);
    m_layout = p.keyboardLayout ? p.keyboardLayout : std::make_shared<KeyboardLayout>(p.keyboardLayouts);
    auto executor = std::make_shared<Executor>(m_config.mode, m_config.targetApp,
                                               posterFor(m_config.mode, m_services, m_layout), *m_clock);
    if (p.processes) executor->setOwnPID(ownPid);
    executor->setDesktop(m_apps, p.windows, p.displays, m_services.ownWindows);
    if (m_config.mode != InputMode::dryRun)
        m_paths = attachDesktop(*executor, {m_apps, p.workspace, p.accessibility, m_services.sleep});
    executor->confineTo(m_work->threadId());
    simulation->confineTo(m_work->threadId());
    executor->setProbe(m_services.probe);
    simulation->setProbe(m_services.probe);

    auto logLine = [this](const std::string& line) { log(line); };
    m_frames = std::make_unique<FrameStream>(
        m_config, m_services, m_apps, m_captureQueue, m_clock,
        FrameStream::Hooks{onMain(), [this] { return m_connection->isOpen(); },
                           [this](const CapturedFrame& frame) { sendFrame(frame); },
                           [this](const CapturedFrame& frame) { m_events.frame(frame); }, logLine,
                           [this](const CaptureError& error) { m_events.captureError(error); }});
    m_pump = std::make_unique<CommandPump>(
        m_config, CommandPump::Executors{executor, simulation, m_clock, simulationClock}, m_work,
        m_services.scheduler,
        CommandPump::Hooks{
            onMain(), [this](std::optional<uint32_t> seq) { return m_frames->mapping(seq); },
            [this](std::optional<uint32_t> seq, PixelPoint point) {
                return m_frames->isStale(seq, m_clock->now(), point, CommandPump::staleRadius);
            },
            [this](Point to, std::function<void()> then) {
                if (!m_overlay || !m_config.flyBeforeActing) return false;
                std::weak_ptr<ClientSession> weak = weak_from_this();
                m_overlay->fly(to, [weak, then = std::move(then)] {
                    if (auto self = weak.lock()) then();
                });
                return true;
            },
            [this](const WireCommand& command, const ExecOutcome& outcome) { commandDone(command, outcome); },
            logLine, m_services.probe});
    m_requests = std::make_unique<SessionRequests>(
        m_config, p, m_apps, m_axWork, m_clock, m_overlay.get(), m_events,
        SessionRequests::Hooks{onMain(),
                               [this](const AXResult& result) { send(EventType::axResult, result); },
                               [this](const ConfirmReply& reply) { send(EventType::confirmReply, reply); },
                               [this] { return m_frames->latest(); }, [this] { return m_frames->bound(); },
                               [this] { return m_pump->busy(); }, [this] { return m_pump->stopped(); }});
}

ClientSession::~ClientSession() {
    if (!m_closed) close();
    if (m_services.crashRelease) m_services.crashRelease->forget(this);
    // The parts let go of the queues first, so the last hold is the thread's below.
    m_requests.reset();
    m_frames.reset();
    m_pump.reset();
    // A queue waits for what it still holds (an accessibility walk can take
    // seconds); the main thread must not, so another thread lets go of them.
    std::thread([queues = std::array{std::move(m_work), std::move(m_axWork),
                                     std::move(m_captureQueue)}]() mutable {
        for (auto& queue : queues) queue.reset();
    }).detach();
}

void ClientSession::requireMainThread() const {
    if (std::this_thread::get_id() == m_mainThread) return;
    std::fprintf(stderr, "Noravel: the client session was used off its main thread\n");
    std::abort();
}

std::function<void(std::function<void()>)> ClientSession::onMain() {
    return [weak = weak_from_this(), mainThread = m_services.mainThread](std::function<void()> work) {
        mainThread->post([weak, work = std::move(work)] {
            if (auto self = weak.lock()) work();
        });
    };
}

void ClientSession::log(const std::string& line) {
    m_events.log(line);
}

// ---- lifecycle

void ClientSession::start() {
    requireMainThread();
    if (m_started) return;
    m_started = true;
    auto keep = shared_from_this();  // an owner may let go of the session inside a callback
    std::weak_ptr<ClientSession> weak = weak_from_this();

    m_connection->onOpen = [weak] {
        if (auto self = weak.lock()) self->opened();
    };
    m_connection->onEvent = [weak](const Envelope& e) {
        if (auto self = weak.lock()) self->handle(e);
    };
    m_connection->onMedia = [weak](const MediaFrame& f) {
        if (auto self = weak.lock()) self->m_requests->media(f);
    };
    m_connection->onClose = [weak](const std::string& reason) {
        auto self = weak.lock();
        if (!self) return;
        self->m_events.disconnected({DisconnectReason::Kind::closed, reason});
        self->close();
    };

    auto tap = std::make_unique<UserInputTap>(*m_clock, m_services.platform.inputMonitor);
    // The tap belongs to the session and calls back on the main thread.
    tap->setAgentBusy(
        [this] { return m_config.interruptsOnInput() && (m_pump->busy() || !m_pump->held().empty()); });
    tap->setOnDecision([this, onMain = onMain()](InputArbiter::Decision decision, const ObservedInput&) {
        onMain([this, decision] { decided(decision); });
    });
    // The double Esc lets go at once, over a connection of its own, even
    // while the main thread is busy; the halt then reports it.
    const Platform& p = m_services.platform;
    if (m_config.mode != InputMode::dryRun && (p.releaseInput || p.input)) {
        auto releaser = std::make_shared<HeldInputReleaser>(p.releaseInput ? p.releaseInput : p.input,
                                                            m_layout, pointerOf(p.displays));
        tap->setOnKillNow([board = m_pump->executor().heldBoard(), releaser] {
            board->releaseElsewhere([&](const HeldInput& held) { return releaser->release(held); });
        });
    }
    if (!tap->start()) {
        if (m_config.mode == InputMode::drive) {
            m_events.disconnected(
                {DisconnectReason::Kind::inputMonitoringMissing, "Drive requires Input Monitoring"});
            return;
        }
        log("input tap unavailable; user takeover detection is off");
    }
    m_tap = std::move(tap);
    m_connection->connect();

    if (m_overlay) {
        m_overlay->setOnStop([weak] {
            if (auto self = weak.lock()) self->stopFromOverlay();
        });
        m_overlay->setOnConfirm([weak](const std::string& id, bool approved) {
            if (auto self = weak.lock()) self->send(EventType::confirmReply, ConfirmReply{id, approved});
        });
    }

    if (const auto& crash = m_services.crashRelease) {
        (void)crash->install();
        crash->track(this, {m_pump->executor().heldBoard()});
    }
}

void ClientSession::opened() {
    auto keep = shared_from_this();
    std::vector<DisplayInfo> displays;
    for (const DisplayGeometry& g : Displays(*m_services.platform.displays).all())
        displays.push_back(Displays::info(g));
    std::vector<std::string> capabilities(Taluvar::capabilities.begin(), Taluvar::capabilities.end());
    SessionCreate create(std::string(Taluvar::clientName), std::move(displays), m_config.mode,
                         m_pump->executor().inputBackend(), m_config.targetApp, std::move(capabilities));
    JSONValue data;
    try {
        data = JSONValue::from(create);
    } catch (const std::exception&) {
        data = JSONValue::object();
    }
    sendWithConsent(EventType::sessionCreate, data, false);
    log("connected to brain, mode " + std::string(rawValue(m_config.mode)));
    if (m_config.captureEnabled) m_frames->start();
    scheduleStateTick();
}

void ClientSession::close() {
    requireMainThread();
    if (m_closed) return;
    m_closed = true;
    m_pump->setStopped(true);
    m_requests->close();
    // The media callback stays; it plays nothing while stopped.
    m_connection->onEvent = nullptr;
    m_connection->onOpen = nullptr;
    m_connection->onClose = nullptr;
    m_audio->close();
    halt(std::nullopt);
    m_frames->stop();
    if (m_tap) m_tap->stop();
    m_stateTimer.cancel();
    m_connection->close();
}

void ClientSession::userStop() {
    requireMainThread();
    auto keep = shared_from_this();
    m_pump->setStopped(true);
    halt(NackScope::escape);
    m_events.userStopped();
}

void ClientSession::stopFromOverlay() {
    m_pump->setStopped(true);
    halt(NackScope::escape);
    m_events.userStopped();
}

void ClientSession::resumeInput() {
    requireMainThread();
    m_pump->setStopped(false);
    if (m_tap) m_tap->resetKillSwitch();
}

void ClientSession::sendText(const std::string& text) {
    resumeInput();
    send(EventType::inputTextAppend, JSONValue::object({{"text", JSONValue(text)}}));
}

void ClientSession::endAudio() {
    requireMainThread();
    // Never ahead of the audio it ends, which may still be held for the handshake.
    std::weak_ptr<ClientSession> weak = weak_from_this();
    m_audio->afterHeld([weak] {
        if (auto self = weak.lock()) self->send(EventType::inputAudioEnd, JSONValue::object());
    });
}

void ClientSession::taskAction(TaskAction action, const std::string& taskID) {
    requireMainThread();
    send(rawValue(action), JSONValue::object({{"task_id", JSONValue(taskID)}}));
}

// ---- outgoing

void ClientSession::send(std::string_view type, JSONValue data) {
    if (m_closed) return;
    m_connection->send(
        Envelope{std::string(type), Envelope::newID(), m_sessionID, m_clock->now(), std::move(data)});
}

void ClientSession::sendWithConsent(std::string_view type, const JSONValue& encoded, bool withSession) {
    if (m_closed) return;
    JSONValue data = encoded.asObject() ? encoded : JSONValue::object();
    data.set("drive_consent", JSONValue(m_config.driveConsent));
    std::optional<std::string> session = withSession ? m_sessionID : std::nullopt;
    m_connection->send(
        Envelope{std::string(type), Envelope::newID(), std::move(session), m_clock->now(), std::move(data)});
}

// ---- dispatch

void ClientSession::handle(const Envelope& e) {
    auto keep = shared_from_this();
    const std::string& type = e.type;
    if (type == EventType::sessionCreated) {
        if (auto created = decoded<SessionCreated>(e)) {
            m_sessionID = created->session;
            m_audio->open();
            m_events.connected(*created);
        }
    } else if (type == EventType::labelUpdated) {
        if (auto update = decoded<LabelUpdated>(e)) label(*update);
    } else if (type == EventType::commands) {
        // A dropped batch leaves the brain waiting for results, so the drop is logged with the field at
        // fault.
        std::optional<CommandsEvent> batch;
        try {
            batch = e.payload<CommandsEvent>();
        } catch (const std::exception& error) {
            log("dropped computer.commands: " + std::string(error.what()));
        }
        if (batch) {
            if (m_services.probe) m_services.probe(CommandStage::dispatched);
            m_pump->enqueue(batch->commandsWithBatchFrame());
        }
    } else if (type == EventType::safetyStarted || type == EventType::safetyFinished) {
        if (auto safety = decoded<SafetyEvent>(e)) {
            m_events.safety(*safety, type == EventType::safetyFinished);
            if (safety->isBlock() && m_overlay)
                m_overlay->showError(safety->reason ? safety->blockMessage() : L("Blocked for safety"));
        }
    } else if (type == EventType::confirmRequest) {
        if (auto request = decoded<ConfirmRequest>(e)) m_requests->confirm(*request);
    } else if (type == EventType::inkDraw) {
        if (auto draw = decoded<InkDraw>(e)) m_requests->ink(*draw);
    } else if (type == EventType::say) {
        if (auto say = decoded<SayEvent>(e)) {
            if (m_overlay) m_overlay->say(say->text);
            m_events.say(say->text);
        }
    } else if (type == EventType::taskUpdated) {
        if (auto task = decoded<TaskUpdated>(e)) {
            if (task->state == "done" && m_overlay && m_overlay->state() != SessionOverlay::BuddyState::error)
                m_overlay->set(SessionOverlay::BuddyState::done, std::nullopt);
            m_events.task(*task);
        }
    } else if (type == EventType::axQuery) {
        if (auto query = decoded<AXQuery>(e)) m_requests->answerAX(*query);
    } else if (type == EventType::liveState) {
        if (auto state = decoded<LiveState>(e)) m_requests->liveState(*state);
    } else if (type == EventType::liveTranscript) {
        if (auto line = decoded<LiveTranscript>(e)) m_requests->liveTranscript(*line);
    } else if (type == EventType::liveActivity) {
        if (auto activity = decoded<LiveActivity>(e)) m_requests->liveActivity(*activity);
    } else if (type == EventType::clockReport) {
        if (auto report = decoded<ClockReport>(e)) m_events.clock(*report);
    } else if (type == EventType::error) {
        if (auto error = decoded<ErrorEvent>(e)) {
            if (m_overlay) m_overlay->showError(error->shownMessage());
            m_events.error(*error);
        }
    } else {
        // The type is the brain's text: a name, or anything at all.
        log("unhandled event " + unicode::boundedPrefix(type, unhandledTypeLength));
    }
}

void ClientSession::label(const LabelUpdated& update) {
    const bool listening = update.label == rawValue(AgentLabel::listening);
    if (listening || update.label == rawValue(AgentLabel::paused)) halt(std::nullopt);
    if (listening && !m_isMicActive()) {
        using State = SessionOverlay::BuddyState;
        if (m_overlay && m_overlay->state() != State::done && m_overlay->state() != State::error)
            m_overlay->set(State::idle, std::string());
        m_events.label(LabelUpdated{std::string(rawValue(AgentLabel::idle)), std::nullopt});
        return;
    }
    if (m_overlay) m_overlay->setLabel(update.label, update.detail);
    m_events.label(update);
}

// ---- commands and halts

void ClientSession::commandDone(const WireCommand& command, const ExecOutcome& outcome) {
    send(EventType::commandResults, CommandResults{{m_pump->result(command, outcome)}});
    if (m_services.probe) m_services.probe(CommandStage::resultSent);
    if (outcome.localNote) {
        log("cmd " + command.cmd_id + ": " + *outcome.localNote);
        if (m_overlay) {
            m_overlay->showError(m_overlay->visibleToCapture()
                                     ? L("Blocked by another app")
                                     : unicode::prefixGraphemes(*outcome.localNote, shownNoteLength));
        }
    }
    m_events.commandDone(command, outcome);
}

void ClientSession::halt(std::optional<NackScope> scope) {
    if (scope == NackScope::escape) m_requests->flushVoice();
    if (std::optional<InputNack> nack = m_pump->halt(scope)) send(EventType::inputNack, *nack);
}

void ClientSession::decided(InputArbiter::Decision decision) {
    if (m_closed) return;
    switch (decision) {
        case InputArbiter::Decision::ignore:
            return;
        case InputArbiter::Decision::interrupt:
            halt(NackScope::userInput);
            return;
        case InputArbiter::Decision::killAll:
            halt(NackScope::escape);
            m_pump->setStopped(true);
            if (m_overlay) m_overlay->set(SessionOverlay::BuddyState::paused, L("Stopped"));
            m_events.userStopped();
            return;
    }
}

// ---- frames and client state

void ClientSession::sendFrame(const CapturedFrame& frame) {
    m_connection->send(MediaFrame{MediaFrame::Kind::jpeg, frame.ts, frame.seq, frame.jpeg});
    send(EventType::mediaFrameMeta, frame.meta());
}

void ClientSession::scheduleStateTick() {
    m_stateTimer.cancel();
    m_stateTimer = m_services.scheduler->after(stateInterval, [this, onMain = onMain()] {
        onMain([this] {
            if (m_closed) return;
            publishState();
            scheduleStateTick();
        });
    });
}

void ClientSession::publishState() {
    const Platform& p = m_services.platform;
    std::optional<RunningApp> front = p.workspace->frontmostApp();
    Point pointer = Displays(*p.displays).pointer();
    if (m_pump->busy()) return;

    std::optional<std::string> frontName;
    if (front) {
        frontName = front->localizedName;
        if (m_config.targetApp && m_frames->targetPid() != front->pid) frontName.reset();
    }

    ClientState state(m_pump->held(), frontName, pointer.x, pointer.y);
    ClientState compared = state.snappedToGrid(gridPoints);
    if (m_lastState == compared) return;
    m_lastState = compared;
    JSONValue data;
    try {
        data = JSONValue::from(state.withRoundedPointer());
    } catch (const std::exception&) {
        data = JSONValue::object();
    }
    sendWithConsent(EventType::clientState, data, true);
}

// ---- audio and live voice

void ClientSession::sendAudio(std::vector<uint8_t> pcm, uint32_t seq) {
    m_audio->send(MediaFrame{MediaFrame::Kind::pcm16, m_clock->now(), seq, std::move(pcm)});
}

void ClientSession::startLive(std::optional<std::string> provider) {
    resumeInput();
    send(EventType::liveStart, LiveStart{std::move(provider)});
}

void ClientSession::stopLive() {
    requireMainThread();
    send(EventType::liveStop, JSONValue::object());
    m_requests->flushVoice();
}

}  // namespace taluvar
