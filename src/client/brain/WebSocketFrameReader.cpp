#include "client/brain/WebSocketFrameReader.h"

#include <QCryptographicHash>
#include <QList>
#include <QStringDecoder>
#include <QtEndian>
#include <utility>

namespace taluvar {

namespace {

constexpr uint8_t opContinuation = 0x0;
constexpr uint8_t opText = 0x1;
constexpr uint8_t opBinary = 0x2;
constexpr uint8_t opClose = 0x8;
constexpr uint8_t opPing = 0x9;
constexpr uint8_t opPong = 0xA;
constexpr qsizetype maxHandshakeBytes = 16 * 1024;

using Kind = WebSocketFrameReader::Event::Kind;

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

WebSocketFrameReader::Event refusal(const QString& why) {
    WebSocketFrameReader::Event event;
    event.kind = Kind::refused;
    event.text = why;
    return event;
}

}  // namespace

WebSocketFrameReader::WebSocketFrameReader(QByteArray key, qint64 maxMessageBytes)
    : m_key(std::move(key)), m_maxMessageBytes(maxMessageBytes) {}

void WebSocketFrameReader::feed(const QByteArray& bytes) {
    if (m_stage == Stage::stopped) return;
    m_in.remove(0, m_at);
    m_at = 0;
    m_in += bytes;
}

void WebSocketFrameReader::stop() {
    m_stage = Stage::stopped;
    m_in.clear();
    m_at = 0;
    m_message.clear();
}

WebSocketFrameReader::Event WebSocketFrameReader::end(Event::Kind kind, QWebSocketProtocol::CloseCode code,
                                                      const QString& reason) {
    stop();
    Event event;
    event.kind = kind;
    event.code = code;
    event.text = reason;
    return event;
}

WebSocketFrameReader::Event WebSocketFrameReader::readHandshake(qsizetype end) {
    QList<QByteArray> lines = m_in.left(end).split('\n');
    m_at = end + 4;
    for (QByteArray& line : lines) line = line.trimmed();
    QList<QByteArray> status = lines.value(0).split(' ');
    Event verdict;
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.") || status[1] != "101") {
        verdict = refusal(
            QStringLiteral("WebSocket handshake refused: %1").arg(QString::fromLatin1(lines.value(0))));
    } else if (headerValue(lines, "Upgrade").compare("websocket", Qt::CaseInsensitive) != 0 ||
               !listsToken(headerValue(lines, "Connection"), "upgrade") ||
               headerValue(lines, "Sec-WebSocket-Accept") != acceptFor(m_key)) {
        verdict = refusal(QStringLiteral("WebSocket handshake: the answer does not accept the upgrade"));
    } else if (!headerValue(lines, "Sec-WebSocket-Extensions").isEmpty() ||
               !headerValue(lines, "Sec-WebSocket-Protocol").isEmpty()) {
        verdict = refusal(QStringLiteral("WebSocket handshake: the answer names what was not asked for"));
    } else {
        verdict.kind = Kind::accepted;
        m_stage = Stage::frames;
        return verdict;
    }
    stop();
    return verdict;
}

std::optional<WebSocketFrameReader::Event> WebSocketFrameReader::next() {
    if (m_stage == Stage::handshake) {
        // The limit holds however the answer was split into reads.
        qsizetype end = m_in.indexOf("\r\n\r\n");
        if (end >= 0 && end + 4 <= maxHandshakeBytes) return readHandshake(end);
        if (end < 0 && m_in.size() <= maxHandshakeBytes) return std::nullopt;
        Event tooLong = refusal(QStringLiteral("WebSocket handshake: the answer is too long"));
        stop();
        return tooLong;
    }
    while (m_stage == Stage::frames) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(m_in.constData()) + m_at;
        qsizetype left = m_in.size() - m_at;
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
        if (masked)
            return end(Kind::fault, QWebSocketProtocol::CloseCodeProtocolError,
                       QStringLiteral("masked frame"));
        if ((bytes[0] & 0x70) != 0)
            return end(Kind::fault, QWebSocketProtocol::CloseCodeProtocolError,
                       QStringLiteral("reserved bits set"));
        const bool isControl = (opcode & 0x8) != 0;
        if (isControl && (!fin || length > 125))
            return end(Kind::fault, QWebSocketProtocol::CloseCodeProtocolError,
                       QStringLiteral("bad control frame"));
        if (!isControl) {
            if (opcode != opContinuation && opcode != opText && opcode != opBinary)
                return end(Kind::fault, QWebSocketProtocol::CloseCodeProtocolError,
                           QStringLiteral("unknown opcode"));
            if ((opcode == opContinuation) != (m_messageType != 0))
                return end(Kind::fault, QWebSocketProtocol::CloseCodeProtocolError,
                           QStringLiteral("bad fragment"));
            // Refused from the header, before its payload is read.
            if (length > static_cast<uint64_t>(m_maxMessageBytes - m_message.size()))
                return end(Kind::fault, QWebSocketProtocol::CloseCodeTooMuchData,
                           QStringLiteral("message too big"));
        } else if (opcode != opClose && opcode != opPing && opcode != opPong) {
            return end(Kind::fault, QWebSocketProtocol::CloseCodeProtocolError,
                       QStringLiteral("unknown opcode"));
        }
        if (static_cast<uint64_t>(left) < static_cast<uint64_t>(header) + length) break;
        QByteArray payload(m_in.constData() + m_at + header, static_cast<qsizetype>(length));
        m_at += header + static_cast<qsizetype>(length);
        if (opcode == opPong) continue;
        if (opcode == opPing) {
            Event ping;
            ping.kind = Kind::ping;
            ping.bytes = payload;
            return ping;
        }
        if (opcode == opClose) {
            Event close;
            close.kind = Kind::close;
            close.code = payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData())
                                             : quint16{QWebSocketProtocol::CloseCodeMissingStatusCode};
            if (payload.size() > 2) close.text = QString::fromUtf8(payload.mid(2));
            return close;
        }
        if (opcode != opContinuation) m_messageType = opcode;
        m_message += payload;
        if (!fin) continue;
        Event message;
        message.kind = m_messageType == opBinary ? Kind::binary : Kind::text;
        message.bytes.swap(m_message);
        m_messageType = 0;
        if (m_dropMessages) continue;
        if (message.kind == Kind::text) {
            QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            message.text = decode(message.bytes);
            if (decode.hasError())
                return end(Kind::fault, QWebSocketProtocol::CloseCodeWrongDatatype,
                           QStringLiteral("text is not UTF-8"));
        }
        return message;
    }
    return std::nullopt;
}

}  // namespace taluvar
