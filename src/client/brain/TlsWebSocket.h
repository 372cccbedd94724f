#pragma once

#include <QWebSocket>

#include "client/brain/BrainSocket.h"

namespace taluvar {

// wss:// (and any other scheme, which it refuses in its own words) through
// Qt's WebSocket.
class TlsWebSocket final : public BrainSocket {
  public:
    explicit TlsWebSocket(qint64 maxMessageBytes);
    ~TlsWebSocket() override;

    void open(const QUrl& url) override { m_socket.open(url); }
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] bool sendText(const QString& text) override;
    [[nodiscard]] bool sendBinary(const QByteArray& bytes) override;
    void close(QWebSocketProtocol::CloseCode code) override { m_socket.close(code); }
    void abort() override { m_socket.abort(); }

    [[nodiscard]] QAbstractSocket::SocketError error() const override { return m_socket.error(); }
    [[nodiscard]] QString errorString() const override { return m_socket.errorString(); }
    [[nodiscard]] quint16 closeCode() const override { return static_cast<quint16>(m_socket.closeCode()); }
    [[nodiscard]] QString closeReason() const override { return m_socket.closeReason(); }

  private:
    QWebSocket m_socket;
};

}  // namespace taluvar
