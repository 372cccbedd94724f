#include "client/brain/BrainConnection.h"

#include <QCoreApplication>
#include <QThread>

#include "client/brain/BrainSocket.h"
#include "core/wire/JSONError.h"

namespace taluvar {

namespace {

std::string toStd(const QString& text) {
    return text.toStdString();
}

}  // namespace

BrainConnection::BrainConnection(QUrl url) : m_url(std::move(url)) {}

BrainConnection::~BrainConnection() {
    if (m_socket) {
        // Nothing may call back into a half-destroyed connection.
        m_socket->on = {};
        m_socket->abort();
    }
}

void BrainConnection::connect() {
    if (m_socket) return;
    m_socket = BrainSocket::make(m_url, maxIncomingMessageBytes);
    m_socket->on.connected = [this] { opened(); };
    m_socket->on.ended = [this] { socketEnded(); };
    // Sent or answered a close frame: the link is being closed, not lost.
    m_socket->on.closing = [this] { m_closing = true; };
    m_socket->on.text = [this](const QString& text) { received(text); };
    m_socket->on.binary = [this](const QByteArray& bytes) { received(bytes); };
    m_hasTask = true;
    m_socket->open(m_url);
}

void BrainConnection::send(const Envelope& envelope) {
    std::string text;
    try {
        text = envelope.encoded();
    } catch (const std::exception&) {  // JSONError, or anything the reader throws
        return;
    }
    ++m_sentEvents;
    if (!m_hasTask) return;
    QString message = QString::fromStdString(text);
    // Behind frames still queued from another thread, so that "input.audio.end"
    // never overtakes the audio it ends.
    if (m_queuedSends.load() > 0 && m_socket) {
        queue([this, message] { sendText(message); });
        return;
    }
    sendText(message);
}

void BrainConnection::queue(std::function<void()> send) {
    ++m_queuedSends;
    QMetaObject::invokeMethod(
        m_socket.get(),
        [this, send = std::move(send)] {
            --m_queuedSends;
            send();
        },
        Qt::QueuedConnection);
}

void BrainConnection::send(const MediaFrame& frame) {
    ++m_sentFrames;
    if (!m_hasTask) return;
    std::vector<uint8_t> encoded = frame.encoded();
    QByteArray bytes(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(encoded.size()));
    BrainSocket* socket = m_socket.get();
    // The socket is not thread-safe: from another thread the frame is queued to
    // its thread (and dropped if the socket is gone by then); on its own thread
    // it waits behind what is queued already.
    if (socket && (QThread::currentThread() != socket->thread() || m_queuedSends.load() > 0)) {
        queue([this, bytes] { sendBinary(bytes); });
        return;
    }
    sendBinary(bytes);
}

void BrainConnection::sendText(const QString& text) {
    if (!m_hasTask || !m_socket) return;
    if (!m_socket->isOpen()) {
        m_pendingSends.push_back([this, text] { sendText(text); });
        return;
    }
    if (!m_socket->sendText(text)) closed("send failed: " + toStd(m_socket->errorString()));
}

void BrainConnection::sendBinary(const QByteArray& bytes) {
    if (!m_hasTask || !m_socket) return;
    if (!m_socket->isOpen()) {
        m_pendingSends.push_back([this, bytes] { sendBinary(bytes); });
        return;
    }
    if (!m_socket->sendBinary(bytes)) closed("send failed: " + toStd(m_socket->errorString()));
}

void BrainConnection::close() {
    if (m_socket) m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    m_isOpen = false;
    m_pendingSends.clear();
}

void BrainConnection::socketEnded() {
    BrainSocket* socket = m_socket.get();
    QAbstractSocket::SocketError error = socket->error();
    bool socketFailed =
        error != QAbstractSocket::UnknownSocketError && error != QAbstractSocket::RemoteHostClosedError;
    // A brain that dies leaves no close frame; its link reads as lost, in the socket's words.
    if (!m_wasOpened || socketFailed || !m_closing) {
        closed(toStd(socket->errorString()));
        return;
    }
    std::string text = "closed (" + std::to_string(static_cast<int>(socket->closeCode())) + ")";
    if (QString reason = socket->closeReason(); !reason.isEmpty()) text += ": " + toStd(reason);
    closed(text);
}

void BrainConnection::opened() {
    m_wasOpened = true;
    m_isOpen = true;
    std::vector<std::function<void()>> pending;
    pending.swap(m_pendingSends);
    for (auto& sendNow : pending) sendNow();
    deliver([](BrainConnection& self) {
        if (auto call = self.onOpen) call();
    });
}

void BrainConnection::closed(const std::string& reason) {
    if (!m_isOpen && !m_hasTask) return;
    m_isOpen = false;
    m_hasTask = false;
    m_pendingSends.clear();
    deliver([reason](BrainConnection& self) {
        if (auto call = self.onClose) call(reason);
    });
}

void BrainConnection::deliver(std::function<void(BrainConnection&)> report) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        report(*this);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        app,
        [this, alive, report = std::move(report)] {
            if (alive.lock()) report(*this);
        },
        Qt::QueuedConnection);
}

void BrainConnection::received(const QString& text) {
    if (!m_hasTask) return;
    Envelope envelope;
    try {
        envelope = Envelope::decode(text.toStdString());
    } catch (const std::exception&) {  // JSONError, or anything the reader throws
        return;
    }
    deliver([envelope = std::move(envelope)](BrainConnection& self) {
        if (auto call = self.onEvent) call(envelope);
    });
}

void BrainConnection::received(const QByteArray& bytes) {
    if (!m_hasTask) return;
    MediaFrame frame;
    try {
        frame = MediaFrame::decode(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()));
    } catch (const MediaFrame::DecodeError&) {
        return;
    }
    deliver([frame = std::move(frame)](BrainConnection& self) {
        if (auto call = self.onMedia) call(frame);
    });
}

}  // namespace taluvar
