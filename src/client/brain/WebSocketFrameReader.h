#pragma once

#include <QByteArray>
#include <QString>
#include <QWebSocketProtocol>
#include <cstdint>
#include <optional>

namespace taluvar {

// What a ws:// server sends, read from its bytes alone: first the verdict on
// the opening handshake's answer, then messages and control frames. A fault
// of the peer's, or a refused handshake, is the last thing it gives.
class WebSocketFrameReader final {
  public:
    struct Event {
        enum class Kind { accepted, refused, text, binary, ping, close, fault };
        Kind kind = Kind::fault;
        QByteArray bytes;  // a message's or a ping's payload
        QString text;      // a text message, a close or fault reason, a refusal
        quint16 code = QWebSocketProtocol::CloseCodeNormal;  // a close's or a fault's
    };

    // `key` is the Sec-WebSocket-Key the handshake sent.
    WebSocketFrameReader(QByteArray key, qint64 maxMessageBytes);

    void feed(const QByteArray& bytes);
    // The next event the bytes so far make whole, or none yet.
    [[nodiscard]] std::optional<Event> next();
    // Messages after our close frame are read past, neither decoded nor given;
    // a fault in their framing still is.
    void dropMessages() { m_dropMessages = true; }
    // Nothing more is read.
    void stop();
    [[nodiscard]] bool stopped() const { return m_stage == Stage::stopped; }

  private:
    enum class Stage { handshake, frames, stopped };
    Event readHandshake(qsizetype end);
    Event end(Event::Kind kind, QWebSocketProtocol::CloseCode code, const QString& reason);

    const QByteArray m_key;
    const qint64 m_maxMessageBytes;
    Stage m_stage = Stage::handshake;
    bool m_dropMessages = false;
    QByteArray m_in;
    qsizetype m_at = 0;         // what of m_in is read
    QByteArray m_message;       // the fragments of the message being received
    uint8_t m_messageType = 0;  // its opcode; 0 while none is
};

}  // namespace taluvar
