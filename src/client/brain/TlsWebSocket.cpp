#include "client/brain/TlsWebSocket.h"

namespace taluvar {

TlsWebSocket::TlsWebSocket(qint64 maxMessageBytes) {
    m_socket.setMaxAllowedIncomingMessageSize(maxMessageBytes);
    m_socket.setMaxAllowedIncomingFrameSize(maxMessageBytes);
    QObject::connect(&m_socket, &QWebSocket::connected, this, [this] {
        if (on.connected) on.connected();
    });
    QObject::connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        if (on.ended) on.ended();
    });
    QObject::connect(&m_socket, &QWebSocket::aboutToClose, this, [this] {
        if (on.closing) on.closing();
    });
    QObject::connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError) {
                         if (m_socket.state() == QAbstractSocket::UnconnectedState && on.ended) on.ended();
                     });
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        if (on.text) on.text(text);
    });
    QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) {
        if (on.binary) on.binary(bytes);
    });
}

TlsWebSocket::~TlsWebSocket() {
    QObject::disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

bool TlsWebSocket::isOpen() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool TlsWebSocket::sendText(const QString& text) {
    if (m_socket.sendTextMessage(text) < text.toUtf8().size()) return false;
    // Written now, not on the event loop's next pass (see the plain socket).
    m_socket.flush();
    return true;
}

bool TlsWebSocket::sendBinary(const QByteArray& bytes) {
    return m_socket.sendBinaryMessage(bytes) >= bytes.size();
}

}  // namespace taluvar
