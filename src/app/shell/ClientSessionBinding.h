#pragma once

#include <memory>

#include "app/state/AppSession.h"
#include "app/voice/VoiceSession.h"

namespace taluvar {

class ClientSession;

// A client session as the application state and the voice operations use
// it. Microphone frames reach the session's link from the audio thread
// until the session is closed, and never after. Main thread only otherwise.
class ClientSessionBinding final : public AppSession, public VoiceSession {
  public:
    explicit ClientSessionBinding(std::shared_ptr<ClientSession> session);
    ~ClientSessionBinding() override;

    [[nodiscard]] ClientSession& session() { return *m_session; }

    // AppSession
    void setEvents(SessionEvents events) override;
    void setIsMicActive(std::function<bool()> isMicActive) override;
    void start() override;
    void close() override;
    void sendText(const std::string& text) override;
    void userStop() override;
    void startLive(const std::string& provider) override;

    // VoiceSession
    void resumeInput() override;
    void endAudio() override;
    void stopLive() override;
    [[nodiscard]] std::shared_ptr<FrameSink> frameSink() override;

  private:
    class Sink;

    std::shared_ptr<ClientSession> m_session;
    std::shared_ptr<Sink> m_sink;
};

}  // namespace taluvar
