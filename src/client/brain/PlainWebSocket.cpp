#include "client/brain/PlainWebSocket.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace taluvar {

namespace {

constexpr uint8_t opContinuation = 0x0;
constexpr uint8_t opText = 0x1;
constexpr uint8_t opBinary = 0x2;
constexpr uint8_t opClose = 0x8;
constexpr uint8_t opPing = 0x9;
constexpr uint8_t opPong = 0xA;
constexpr qsizetype maxHandshakeBytes = 16 * 1024;

QByteArray acceptFor(const QByteArray& key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
        .toBase64();
}

// The value of `name` in the header lines, or null.
QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name) {
    for (const QByteArray& line : lines) {
        qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

bool listsToken(const QByteArray& value, const QByteArray& token) {
    for (const QByteArray& part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    return false;
}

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
    if (m_failed) {
        (void)m_tcp.readAll();
        return;
    }
    m_in += m_tcp.readAll();
    if (m_stage == Stage::handshake && !readHandshake()) return;
    if (m_stage == Stage::open || m_stage == Stage::closing) readFrames();
}

bool PlainWebSocket::readHandshake() {
    qsizetype end = m_in.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_in.size() > maxHandshakeBytes)
            refuse(QStringLiteral("WebSocket handshake: the answer is too long"));
        return false;
    }
    QList<QByteArray> lines = m_in.left(end).split('\n');
    m_in.remove(0, end + 4);
    for (QByteArray& line : lines) line = line.trimmed();
    QList<QByteArray> status = lines.value(0).split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.") || status[1] != "101") {
        refuse(QStringLiteral("WebSocket handshake refused: %1").arg(QString::fromLatin1(lines.value(0))));
        return false;
    }
    if (headerValue(lines, "Upgrade").compare("websocket", Qt::CaseInsensitive) != 0 ||
        !listsToken(headerValue(lines, "Connection"), "upgrade") ||
        headerValue(lines, "Sec-WebSocket-Accept") != acceptFor(m_key)) {
        refuse(QStringLiteral("WebSocket handshake: the answer does not accept the upgrade"));
        return false;
    }
    if (!headerValue(lines, "Sec-WebSocket-Extensions").isEmpty() ||
        !headerValue(lines, "Sec-WebSocket-Protocol").isEmpty()) {
        refuse(QStringLiteral("WebSocket handshake: the answer names what was not asked for"));
        return false;
    }
    m_stage = Stage::open;
    if (on.connected) on.connected();
    return m_stage == Stage::open;
}

void PlainWebSocket::readFrames() {
    qsizetype at = 0;
    while (!m_failed && (m_stage == Stage::open || m_stage == Stage::closing)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(m_in.constData()) + at;
        qsizetype left = m_in.size() - at;
        if (left < 2) break;
        const bool fin = (bytes[0] & 0x80) != 0;
        const uint8_t opcode = bytes[0] & 0x0F;
        const bool masked = (bytes[1] & 0x80) != 0;
        uint64_t length = bytes[1] & 0x7F;
        qsizetype header = 2;
        if (length == 126) {
            if (left < 4) break;
            length = qFromBigEndian<quint16>(bytes + 2);
            header = 4;
        } else if (length == 127) {
            if (left < 10) break;
            length = qFromBigEndian<quint64>(bytes + 2);
            header = 10;
        }
        // A server never masks what it sends.
        if (masked) return fail(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("masked frame"));
        if ((bytes[0] & 0x70) != 0)
            return fail(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("reserved bits set"));
        const bool isControl = (opcode & 0x8) != 0;
        if (isControl && (!fin || length > 125))
            return fail(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("bad control frame"));
        if (!isControl) {
            if (opcode != opContinuation && opcode != opText && opcode != opBinary)
                return fail(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("unknown opcode"));
            if ((opcode == opContinuation) != (m_messageType != 0))
                return fail(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("bad fragment"));
            // Refused from the header, before its payload is read.
            if (length > static_cast<uint64_t>(m_maxMessageBytes - m_message.size()))
                return fail(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("message too big"));
        } else if (opcode != opClose && opcode != opPing && opcode != opPong) {
            return fail(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("unknown opcode"));
        }
        if (static_cast<uint64_t>(left) < static_cast<uint64_t>(header) + length) break;
        QByteArray payload(m_in.constData() + at + header, static_cast<qsizetype>(length));
        at += header + static_cast<qsizetype>(length);
        if (isControl) {
            control(opcode, payload);
            continue;
        }
        if (opcode != opContinuation) m_messageType = opcode;
        m_message += payload;
        if (!fin) continue;
        uint8_t type = m_messageType;
        QByteArray whole;
        whole.swap(m_message);
        m_messageType = 0;
        message(type, whole);
    }
    if (!m_failed && m_stage != Stage::ended) m_in.remove(0, at);
}

void PlainWebSocket::message(uint8_t opcode, const QByteArray& payload) {
    if (m_stage != Stage::open) return;
    if (opcode == opBinary) {
        if (on.binary) on.binary(payload);
        return;
    }
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(payload);
    if (decode.hasError())
        return fail(QWebSocketProtocol::CloseCodeWrongDatatype, QStringLiteral("text is not UTF-8"));
    if (on.text) on.text(text);
}

void PlainWebSocket::control(uint8_t opcode, const QByteArray& payload) {
    if (opcode == opPing) {
        if (!m_closeSent) (void)writeFrame(opPong, payload.constData(), payload.size());
        return;
    }
    if (opcode != opClose || m_closeReceived) return;
    m_closeReceived = true;
    if (!m_closeSent) {
        m_closeCode =
            payload.size() >= 2
                ? static_cast<QWebSocketProtocol::CloseCode>(qFromBigEndian<quint16>(payload.constData()))
                : QWebSocketProtocol::CloseCodeMissingStatusCode;
        m_closeReason = payload.size() > 2 ? QString::fromUtf8(payload.mid(2)) : QString();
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

void PlainWebSocket::sendClose(QWebSocketProtocol::CloseCode code, const QString& reason) {
    if (m_closeSent) return;
    m_closeSent = true;
    QByteArray payload(2, '\0');
    qToBigEndian<quint16>(static_cast<quint16>(code), payload.data());
    payload += reason.toUtf8().left(123);
    (void)writeFrame(opClose, payload.constData(), payload.size());
    m_stage = Stage::closing;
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

void PlainWebSocket::fail(QWebSocketProtocol::CloseCode code, const QString& reason) {
    m_closeCode = code;
    m_closeReason = reason;
    sendClose(code, reason);
    m_failed = true;
    m_in.clear();
    m_message.clear();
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
    m_in.clear();
    m_message.clear();
    if (on.ended) on.ended();
}

}  // namespace taluvar
