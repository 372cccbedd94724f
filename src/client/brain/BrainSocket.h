#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebSocketProtocol>
#include <functional>
#include <memory>

namespace taluvar {

// The WebSocket under the brain link. ws:// runs over a plain TCP socket of
// our own, because Qt's WebSocket loads the whole TLS stack (libssl,
// libcrypto and Qt's TLS plugin, several megabytes resident) when it is
// constructed, even for a loopback ws:// link; only wss:// uses it.
// A QObject so that work can be queued to its thread; it is not thread-safe.
class BrainSocket : public QObject {
  public:
    // Called from the event loop, on the socket's thread.
    struct Handlers {
        std::function<void()> connected;  // the opening handshake finished
        std::function<void()> closing;    // a close frame was sent or answered
        std::function<void()> ended;      // the socket is unconnected; may come more than once
        std::function<void(const QString&)> text;
        std::function<void(const QByteArray&)> binary;
    };
    Handlers on;

    // A socket for `url`'s scheme; no incoming message may exceed `maxMessageBytes`.
    [[nodiscard]] static std::unique_ptr<BrainSocket> make(const QUrl& url, qint64 maxMessageBytes);

    virtual void open(const QUrl& url) = 0;
    // Open for messages: the handshake finished and no close frame went either way.
    [[nodiscard]] virtual bool isOpen() const = 0;
    // Whether the whole message was taken for sending; a text message is
    // written to the socket before this returns.
    [[nodiscard]] virtual bool sendText(const QString& text) = 0;
    [[nodiscard]] virtual bool sendBinary(const QByteArray& bytes) = 0;
    // Starts the close handshake; the end still comes through `ended`.
    virtual void close(QWebSocketProtocol::CloseCode code) = 0;
    // Drops the link at once.
    virtual void abort() = 0;

    [[nodiscard]] virtual QAbstractSocket::SocketError error() const = 0;
    [[nodiscard]] virtual QString errorString() const = 0;
    // The code and reason of the close handshake: the peer's when it began it.
    // A number, as a peer may send a code of its own that no enumerator names.
    [[nodiscard]] virtual quint16 closeCode() const = 0;
    [[nodiscard]] virtual QString closeReason() const = 0;
};

}  // namespace taluvar
