#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/act/BackgroundExecutor.h"
#include "client/act/Executor.h"
#include "client/brain/SessionLink.h"
#include "client/input/UserInputTap.h"
#include "client/session/AudioOutbox.h"
#include "client/session/CommandPump.h"
#include "client/session/FrameStream.h"
#include "client/session/SessionConfig.h"
#include "client/session/SessionEvents.h"
#include "client/session/SessionOverlay.h"
#include "client/session/SessionRequests.h"
#include "client/session/SessionServices.h"
#include "client/session/TaskAction.h"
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
// messages: the handshake and client state going out, the brain's messages
// dispatched to the buddy, the owner, the command pump, the frame stream and
// the requests, each of which keeps its own state. The user stays in charge:
// their input, Esc twice or a stop halts the pump and lets go of everything
// held. Lives on the main thread; the owner calls close() before letting go.
class ClientSession : public std::enable_shared_from_this<ClientSession> {
  public:
    static constexpr double gridPoints = 50;
    static constexpr std::chrono::milliseconds stateInterval{500};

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
    [[nodiscard]] const Executor& executor() const { return m_pump->executor(); }
    [[nodiscard]] SessionLink& connection() { return *m_connection; }
    [[nodiscard]] SessionOverlay* overlay() const { return m_overlay.get(); }
    void setIsMicActive(std::function<bool()> active) { m_isMicActive = std::move(active); }
    [[nodiscard]] const std::optional<std::string>& sessionID() const { return m_sessionID; }
    [[nodiscard]] bool busy() const { return m_pump->busy(); }
    [[nodiscard]] bool stopped() const { return m_pump->stopped(); }
    [[nodiscard]] const std::optional<LiveState>& live() const { return m_requests->live(); }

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
    ClientSession(SessionConfig config, std::shared_ptr<SessionOverlay> overlay, SessionServices services);
    // Builds the executors and the parts, once the session is owned.
    void assemble();
    void requireMainThread() const;
    // Runs work on the main thread while the session lives, and keeps it alive meanwhile; from any thread.
    [[nodiscard]] std::function<void(std::function<void()>)> onMain();
    void log(const std::string& line);

    // Lifecycle and dispatch.
    void opened();
    void handle(const Envelope& envelope);
    void label(const LabelUpdated& update);
    void send(std::string_view type, JSONValue data);
    template <class Record>
    void send(std::string_view type, const Record& record);
    void sendWithConsent(std::string_view type, const JSONValue& encoded, bool withSession);

    // Commands and halts.
    void commandDone(const WireCommand& command, const ExecOutcome& outcome);
    void halt(std::optional<NackScope> scope);
    void decided(InputArbiter::Decision decision);
    void stopFromOverlay();

    // Frames and client state.
    void sendFrame(const CapturedFrame& frame);
    void publishState();
    void scheduleStateTick();

    SessionConfig m_config;
    SessionServices m_services;
    SessionEvents m_events;
    std::thread::id m_mainThread;
    std::shared_ptr<SessionClock> m_clock;
    std::shared_ptr<Apps> m_apps;
    std::shared_ptr<KeyboardLayout> m_layout;
    DesktopPaths m_paths;
    std::unique_ptr<SessionLink> m_connection;
    std::shared_ptr<AudioOutbox> m_audio;
    std::shared_ptr<SessionOverlay> m_overlay;
    std::function<bool()> m_isMicActive = [] { return false; };
    std::optional<std::string> m_sessionID;
    bool m_started = false;
    bool m_closed = false;
    std::unique_ptr<UserInputTap> m_tap;
    std::shared_ptr<SerialQueue> m_work;
    std::shared_ptr<SerialQueue> m_axWork;
    std::shared_ptr<SerialQueue> m_captureQueue;
    std::unique_ptr<CommandPump> m_pump;
    std::unique_ptr<FrameStream> m_frames;
    std::unique_ptr<SessionRequests> m_requests;
    std::optional<ClientState> m_lastState;
    TimerHandle m_stateTimer;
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
