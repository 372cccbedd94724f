#include "client/brain/PlainWebSocket.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <cstring>

namespace taluvar {

namespace {

constexpr uint8_t opText = 0x1;
constexpr uint8_t opBinary = 0x2;
constexpr uint8_t opClose = 0x8;
constexpr uint8_t opPong = 0xA;

void mask(char* data, qint64 size, uint32_t key) {
    uint8_t k[4];
    std::memcpy(k, &key, 4);
    uint64_t wide;
    uint8_t w[8] = {k[0], k[1], k[2], k[3], k[0], k[1], k[2], k[3]};
    std::memcpy(&wide, w, 8);
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        word ^= wide;
        std::memcpy(data + i, &word, 8);
    }
    for (; i < size; ++i) data[i] = static_cast<char>(data[i] ^ k[i % 4]);
}

}  // namespace

PlainWebSocket::PlainWebSocket(qint64 maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {
    QObject::connect(&m_tcp, &QTcpSocket::connected, this, [this] { sendHandshake(); });
    QObject::connect(&m_tcp, &QTcpSocket::readyRead, this, [this] { readAvailable(); });
    QObject::connect(&m_tcp, &QTcpSocket::disconnected, this, [this] { ended(); });
    QObject::connect(&m_tcp, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_tcp.state() == QAbstractSocket::UnconnectedState) ended();
    });
}

PlainWebSocket::~PlainWebSocket() {
    QObject::disconnect(&m_tcp, nullptr, this, nullptr);
    m_tcp.abort();
}

void PlainWebSocket::open(const QUrl& url) {
    if (m_stage != Stage::idle) return;
    m_url = url;
    m_stage = Stage::connecting;
    QByteArray nonce(16, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<uint32_t*>(nonce.data()), 4);
    m_key = nonce.toBase64();
    m_reader.emplace(m_key, m_maxMessageBytes);
    m_tcp.connectToHost(url.host(), static_cast<quint16>(url.port(80)));
}

void PlainWebSocket::sendHandshake() {
    m_tcp.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_tcp.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    m_stage = Stage::handshake;
    QByteArray path = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty()) path = "/";
    if (m_url.hasQuery()) path += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    if (m_url.port() != -1) host += ':' + QByteArray::number(m_url.port());
    m_tcp.write("GET " + path + " HTTP/1.1\r\nHost: " + host +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key +
                "\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

void PlainWebSocket::readAvailable() {
    if (!m_reader) return;
    m_reader->feed(m_tcp.readAll());
    while (m_stage == Stage::handshake || m_stage == Stage::open || m_stage == Stage::closing) {
        std::optional<WebSocketFrameReader::Event> event = m_reader->next();
        if (!event) return;
        using Kind = WebSocketFrameReader::Event::Kind;
        switch (event->kind) {
            case Kind::accepted:
                m_stage = Stage::open;
                if (on.connected) on.connected();
                // What follows the answer waits for the next read if the callback closed the link.
                if (m_stage != Stage::open) return;
                break;
            case Kind::refused:
                return refuse(event->text);
            case Kind::text:
                if (m_stage == Stage::open && on.text) on.text(event->text);
                break;
            case Kind::binary:
                if (m_stage == Stage::open && on.binary) on.binary(event->bytes);
                break;
            case Kind::ping:
                if (!m_closeSent) (void)writeFrame(opPong, event->bytes.constData(), event->bytes.size());
                break;
            case Kind::close:
                closeReceived(event->code, event->text);
                break;
            case Kind::fault:
                return fail(event->code, event->text);
        }
    }
}

void PlainWebSocket::closeReceived(quint16 code, const QString& reason) {
    if (m_closeReceived) return;
    m_closeReceived = true;
    if (!m_closeSent) {
        m_closeCode = code;
        m_closeReason = reason;
        sendClose(m_closeCode, m_closeReason);
    }
    // Both close frames went: the peer closes the TCP link, and so do we.
    m_tcp.disconnectFromHost();
}

bool PlainWebSocket::writeFrame(uint8_t opcode, const char* data, qint64 size) {
    QByteArray frame;
    frame.reserve(14 + size);
    frame.append(static_cast<char>(0x80 | opcode));
    if (size < 126) {
        frame.append(static_cast<char>(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.append(static_cast<char>(0x80 | 126));
        uchar length[2];
        qToBigEndian<quint16>(static_cast<quint16>(size), length);
        frame.append(reinterpret_cast<const char*>(length), 2);
    } else {
        frame.append(static_cast<char>(0x80 | 127));
        uchar length[8];
        qToBigEndian<quint64>(static_cast<quint64>(size), length);
        frame.append(reinterpret_cast<const char*>(length), 8);
    }
    uint32_t key = QRandomGenerator::global()->generate();
    frame.append(reinterpret_cast<const char*>(&key), 4);
    qsizetype start = frame.size();
    frame.append(data, size);
    mask(frame.data() + start, size, key);
    return m_tcp.write(frame) == frame.size();
}

bool PlainWebSocket::sendText(const QString& text) {
    if (m_stage != Stage::open) return false;
    QByteArray bytes = text.toUtf8();
    if (!writeFrame(opText, bytes.constData(), bytes.size())) return false;
    // The socket would write only on the event loop's next pass; a command's
    // result should not wait for whatever the main thread does before that.
    m_tcp.flush();
    return true;
}

bool PlainWebSocket::sendBinary(const QByteArray& bytes) {
    if (m_stage != Stage::open) return false;
    return writeFrame(opBinary, bytes.constData(), bytes.size());
}

void PlainWebSocket::sendClose(quint16 code, const QString& reason) {
    if (m_closeSent) return;
    m_closeSent = true;
    QByteArray payload(2, '\0');
    qToBigEndian<quint16>(code, payload.data());
    payload += reason.toUtf8().left(123);
    (void)writeFrame(opClose, payload.constData(), payload.size());
    m_stage = Stage::closing;
    if (m_reader) m_reader->dropMessages();
    if (on.closing) on.closing();
}

void PlainWebSocket::close(QWebSocketProtocol::CloseCode code) {
    switch (m_stage) {
        case Stage::idle:
        case Stage::ended:
            return;
        case Stage::connecting:
        case Stage::handshake:
            m_tcp.abort();
            return;
        case Stage::open:
            m_closeCode = code;
            m_closeReason.clear();
            sendClose(code, QString());
            return;
        case Stage::closing:
            return;
    }
}

void PlainWebSocket::fail(quint16 code, const QString& reason) {
    m_closeCode = code;
    m_closeReason = reason;
    sendClose(code, reason);
    m_reader->stop();
    m_tcp.disconnectFromHost();
}

void PlainWebSocket::refuse(const QString& why) {
    m_refusal = why;
    m_tcp.abort();
    ended();
}

void PlainWebSocket::abort() {
    m_tcp.abort();
}

QAbstractSocket::SocketError PlainWebSocket::error() const {
    return m_refusal.isEmpty() ? m_tcp.error() : QAbstractSocket::ConnectionRefusedError;
}

QString PlainWebSocket::errorString() const {
    return m_refusal.isEmpty() ? m_tcp.errorString() : m_refusal;
}

void PlainWebSocket::ended() {
    if (m_stage == Stage::ended) return;
    m_stage = Stage::ended;
    if (m_reader) m_reader->stop();
    if (on.ended) on.ended();
}

}  // namespace taluvar
