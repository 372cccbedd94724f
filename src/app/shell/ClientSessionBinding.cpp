#include "app/shell/ClientSessionBinding.h"

#include "client/session/ClientSession.h"

namespace taluvar {

class ClientSessionBinding::Sink final : public VoiceSession::FrameSink {
  public:
    Sink(std::shared_ptr<AudioOutbox> outbox, std::shared_ptr<const SessionClock> clock)
        : m_outbox(std::move(outbox)), m_clock(std::move(clock)) {}
    [[nodiscard]] double now() const override { return m_clock->now(); }
    void send(const MediaFrame& frame) override { m_outbox->send(frame); }

  private:
    std::shared_ptr<AudioOutbox> m_outbox;
    std::shared_ptr<const SessionClock> m_clock;
};

ClientSessionBinding::ClientSessionBinding(std::shared_ptr<ClientSession> session)
    : m_session(std::move(session)) {
    // The clock and the outbox outlive the session for a sink still held by the audio thread.
    auto clock = std::make_shared<const SessionClock>(m_session->clock());
    m_sink = std::make_shared<Sink>(m_session->audioOutbox(), std::move(clock));
}

ClientSessionBinding::~ClientSessionBinding() {
    close();
}

void ClientSessionBinding::setEvents(SessionEvents events) {
    m_session->events() = std::move(events);
}

void ClientSessionBinding::setIsMicActive(std::function<bool()> isMicActive) {
    m_session->setIsMicActive(std::move(isMicActive));
}

void ClientSessionBinding::start() {
    m_session->start();
}

void ClientSessionBinding::close() {
    m_session->close();
}

void ClientSessionBinding::sendText(const std::string& text) {
    m_session->sendText(text);
}

void ClientSessionBinding::userStop() {
    m_session->userStop();
}

void ClientSessionBinding::startLive(const std::string& provider) {
    m_session->startLive(provider.empty() ? std::nullopt : std::optional(provider));
}

void ClientSessionBinding::resumeInput() {
    m_session->resumeInput();
}

void ClientSessionBinding::endAudio() {
    m_session->endAudio();
}

void ClientSessionBinding::stopLive() {
    m_session->stopLive();
}

std::shared_ptr<VoiceSession::FrameSink> ClientSessionBinding::frameSink() {
    return m_sink;
}

}  // namespace taluvar
