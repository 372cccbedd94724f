#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/act/BackgroundExecutor.h"
#include "client/act/Executor.h"
#include "client/audio/VoicePlayer.h"
#include "client/capture/ScreenCapturer.h"
#include "client/input/UserInputTap.h"
#include "client/session/AudioOutbox.h"
#include "client/session/SessionConfig.h"
#include "client/session/SessionEvents.h"
#include "client/session/SessionLink.h"
#include "client/session/SessionOverlay.h"
#include "client/session/SessionServices.h"
#include "client/session/TaskAction.h"
#include "core/commands/Command.h"
#include "core/safety/FrameHistory.h"
#include "core/safety/InputArbiter.h"
#include "core/wire/ClientState.h"
#include "core/wire/CommandRecords.h"
#include "core/wire/ConfirmRecords.h"
#include "core/wire/Envelope.h"
#include "core/wire/LiveRecords.h"
#include "core/wire/Mapping.h"
#include "core/wire/StatusRecords.h"

namespace taluvar {

// One WebSocket session with the brain, and the only sender of protocol
// messages: the handshake, frames and client state going out, the brain's
// messages dispatched to the buddy, the owner and the command pump, which runs
// one command at a time on the execution queue. The user stays in charge:
// their input, Esc twice or a stop halts the pump and lets go of everything
// held. Lives on the main thread; the owner calls close() before letting go.
class ClientSession : public std::enable_shared_from_this<ClientSession> {
  public:
    static constexpr int64_t historyCapacity = 64;
    static constexpr size_t frameMappings = 64;
    static constexpr int64_t staleRadius = 48;
    static constexpr size_t plannedShown = 12;
    static constexpr double gridPoints = 50;
    static constexpr std::chrono::milliseconds stateInterval{500};
    static constexpr std::chrono::milliseconds retryDelay{500};
    static constexpr int64_t axLimit = 300;
    static constexpr int64_t axMaxNodes = 4000;

    // No side effect outside the session: no socket, no tap, no capture.
    [[nodiscard]] static std::shared_ptr<ClientSession> make(SessionConfig config,
                                                             std::shared_ptr<SessionOverlay> overlay,
                                                             SessionServices services);
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    [[nodiscard]] const SessionConfig& config() const { return m_config; }
    // Filled by the owner before start().
    [[nodiscard]] SessionEvents& events() { return m_events; }
    [[nodiscard]] const SessionClock& clock() const { return *m_clock; }
    // Runs on the execution queue; read its mode and target only.
    [[nodiscard]] const Executor& executor() const { return *m_executor; }
    [[nodiscard]] SessionLink& connection() { return *m_connection; }
    [[nodiscard]] SessionOverlay* overlay() const { return m_overlay.get(); }
    void setIsMicActive(std::function<bool()> active) { m_isMicActive = std::move(active); }
    [[nodiscard]] const std::optional<std::string>& sessionID() const { return m_sessionID; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool stopped() const { return m_stopped; }
    [[nodiscard]] const std::optional<LiveState>& live() const { return m_live; }

    // Installs the tap and the crash release and opens the link. Drive mode
    // without the tap connects nothing and reports "Drive requires Input Monitoring".
    void start();
    // Ends the session for good; harmless twice.
    void close();

    void userStop();
    // Lets commands run again after a stop; called before each new request.
    void resumeInput();
    void sendText(const std::string& text);
    void endAudio();
    void taskAction(TaskAction action, const std::string& taskID);
    // 24 kHz mono 16-bit little-endian PCM; any thread.
    void sendAudio(std::vector<uint8_t> pcm, uint32_t seq);
    // Where microphone frames go from the audio thread; it outlives the
    // session for a sender that still holds it, and passes nothing on after close().
    [[nodiscard]] const std::shared_ptr<AudioOutbox>& audioOutbox() const { return m_audio; }
    void startLive(std::optional<std::string> provider);
    void stopLive();

  private:
    using Generation = uint64_t;

    ClientSession(SessionConfig config, std::shared_ptr<SessionOverlay> overlay, SessionServices services);
    void requireMainThread() const;
    void post(std::function<void(ClientSession&)> work);
    void log(const std::string& line);

    // Lifecycle and dispatch.
    void opened();
    void handle(const Envelope& envelope);
    void label(const LabelUpdated& update);
    void send(std::string_view type, JSONValue data);
    template <class Record>
    void send(std::string_view type, const Record& record);
    void sendWithConsent(std::string_view type, const JSONValue& encoded, bool withSession);

    // The command pump.
    void pump();
    [[nodiscard]] std::shared_ptr<Executor> backend(const WireCommand& command) const;
    void run(std::shared_ptr<Executor> backend, Command command, std::optional<Mapping> mapping,
             WireCommand wire, Generation generation);
    void finish(const WireCommand& command, const ExecOutcome& outcome);
    [[nodiscard]] CommandResult commandResult(const WireCommand& command, const ExecOutcome& outcome) const;

    // Halts.
    void halt(std::optional<NackScope> scope);
    void decided(InputArbiter::Decision decision);
    void stopFromOverlay();

    // Frames and client state.
    void startCapture();
    void sendFrame(const CapturedFrame& frame);
    void watchTargetApp();
    void publishState();
    void scheduleStateTick();

    // Accessibility queries, confirmations, ink and live voice.
    void answerAX(const AXQuery& query);
    void confirm(const ConfirmRequest& request);
    void ink(const InkDraw& draw);
    void liveState(const LiveState& state);
    void liveTranscript(const LiveTranscript& line);
    void liveActivity(const LiveActivity& activity);
    void media(const MediaFrame& frame);
    void flushVoice();

    SessionConfig m_config;
    SessionServices m_services;
    SessionEvents m_events;
    std::thread::id m_mainThread;
    std::shared_ptr<SessionClock> m_clock;
    std::shared_ptr<SessionClock> m_simulationClock;
    std::shared_ptr<Apps> m_apps;
    std::shared_ptr<Executor> m_simulation;
    std::shared_ptr<Executor> m_executor;
    std::shared_ptr<KeyboardLayout> m_layout;
    DesktopPaths m_paths;
    std::unique_ptr<SessionLink> m_connection;
    std::shared_ptr<AudioOutbox> m_audio;
    std::shared_ptr<SessionOverlay> m_overlay;
    std::function<bool()> m_isMicActive = [] { return false; };
    std::optional<std::string> m_sessionID;
    bool m_busy = false;
    bool m_stopped = false;
    bool m_started = false;
    bool m_closed = false;
    std::shared_ptr<ScreenCapturer> m_capturer;
    std::unique_ptr<UserInputTap> m_tap;
    FrameHistory m_history;
    std::map<uint32_t, Mapping> m_frames;
    std::optional<Mapping> m_latest;
    Generation m_generation = 1;
    std::deque<WireCommand> m_queue;
    std::optional<WireCommand> m_inFlight;
    std::shared_ptr<SerialQueue> m_work;
    std::shared_ptr<SerialQueue> m_axWork;
    std::shared_ptr<SerialQueue> m_captureQueue;
    std::optional<LiveState> m_live;
    std::unique_ptr<VoicePlayer> m_voice;
    std::optional<ClientState> m_lastState;
    TimerHandle m_stateTimer;
    bool m_capturing = false;
    // Target watching's workspace observers, removed at close.
    std::vector<WorkspaceObserver> m_appObservers;
    // What the session's executor held after its last command, read here
    // instead of the executor, which belongs to the execution queue.
    std::vector<std::string> m_held;
};

template <class Record>
void ClientSession::send(std::string_view type, const Record& record) {
    JSONValue data;
    try {
        data = JSONValue::from(record);
    } catch (const std::exception&) {  // a record that cannot be written is not sent
        return;
    }
    send(type, std::move(data));
}

}  // namespace taluvar
