#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <cstdint>
#include <optional>

#include "client/brain/BrainSocket.h"
#include "client/brain/WebSocketFrameReader.h"

namespace taluvar {

// A ws:// client over a plain TCP socket: the opening handshake, masked
// frames out, fragmented messages in, ping answers and the close handshake.
// It offers no extensions and no subprotocols.
class PlainWebSocket final : public BrainSocket {
  public:
    explicit PlainWebSocket(qint64 maxMessageBytes);
    ~PlainWebSocket() override;

    void open(const QUrl& url) override;
    [[nodiscard]] bool isOpen() const override { return m_stage == Stage::open; }
    [[nodiscard]] bool sendText(const QString& text) override;
    [[nodiscard]] bool sendBinary(const QByteArray& bytes) override;
    void close(QWebSocketProtocol::CloseCode code) override;
    void abort() override;

    [[nodiscard]] QAbstractSocket::SocketError error() const override;
    [[nodiscard]] QString errorString() const override;
    [[nodiscard]] quint16 closeCode() const override { return m_closeCode; }
    [[nodiscard]] QString closeReason() const override { return m_closeReason; }

  private:
    enum class Stage { idle, connecting, handshake, open, closing, ended };
    void sendHandshake();
    void readAvailable();
    void closeReceived(quint16 code, const QString& reason);
    bool writeFrame(uint8_t opcode, const char* data, qint64 size);
    void sendClose(quint16 code, const QString& reason);
    // Ends the link for a fault of the peer's: a close frame saying why, then the socket goes.
    void fail(quint16 code, const QString& reason);
    // Ends the link before it opened, in our own words.
    void refuse(const QString& why);
    void ended();

    QTcpSocket m_tcp;
    const qint64 m_maxMessageBytes;
    Stage m_stage = Stage::idle;
    QUrl m_url;
    QByteArray m_key;
    std::optional<WebSocketFrameReader> m_reader;  // from open() on
    bool m_closeSent = false;
    bool m_closeReceived = false;
    quint16 m_closeCode = QWebSocketProtocol::CloseCodeNormal;
    QString m_closeReason;
    QString m_refusal;
};

}  // namespace taluvar
