// The ws:// client's frame reader on bytes alone: what it gives for what a
// server sends, and in which reads, where the socket tests cannot choose.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QtEndian>
#include <string>
#include <vector>

#include "client/brain/WebSocketFrameReader.h"

using namespace taluvar;

namespace {

using Kind = WebSocketFrameReader::Event::Kind;

const QByteArray key = QByteArrayLiteral("dGhlIHNhbXBsZSBub25jZQ==");

QByteArray answer(const QByteArray& extraHeaders = {}) {
    QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
            .toBase64();
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
           "Upgrade\r\nSec-WebSocket-Accept: " +
           accept + "\r\n" + extraHeaders + "\r\n";
}

// A frame as a server sends it; `length` stands in for the payload's own in the header.
QByteArray frame(uint8_t opcode, const QByteArray& payload, bool fin = true, int64_t length = -1) {
    QByteArray out;
    out.append(static_cast<char>((fin ? 0x80 : 0) | opcode));
    const uint64_t n = length < 0 ? static_cast<uint64_t>(payload.size()) : static_cast<uint64_t>(length);
    if (n < 126) {
        out.append(static_cast<char>(n));
    } else if (n <= 0xFFFF) {
        out.append(static_cast<char>(126));
        uchar be[2];
        qToBigEndian<quint16>(static_cast<quint16>(n), be);
        out.append(reinterpret_cast<const char*>(be), 2);
    } else {
        out.append(static_cast<char>(127));
        uchar be[8];
        qToBigEndian<quint64>(n, be);
        out.append(reinterpret_cast<const char*>(be), 8);
    }
    return out + payload;
}

QByteArray closePayload(quint16 code, const QByteArray& reason) {
    QByteArray out(2, '\0');
    qToBigEndian<quint16>(code, out.data());
    return out + reason;
}

std::string describe(const WebSocketFrameReader::Event& event) {
    switch (event.kind) {
        case Kind::accepted:
            return "accepted";
        case Kind::refused:
            return "refused: " + event.text.toStdString();
        case Kind::text:
            return "text: " + event.text.toStdString();
        case Kind::binary:
            return "binary: " + std::to_string(event.bytes.size()) + " bytes";
        case Kind::ping:
            return "ping: " + event.bytes.toStdString();
        case Kind::close:
            return "close " + std::to_string(event.code) + ": " + event.text.toStdString();
        case Kind::fault:
            return "fault " + std::to_string(event.code) + ": " + event.text.toStdString();
    }
    return "?";
}

// Feeds each read in turn and takes every event it makes whole; "|" marks
// where one read ended and the next began.
std::vector<std::string> read(const std::vector<QByteArray>& reads, qint64 maxMessageBytes = 64,
                              bool dropAfterClose = false) {
    WebSocketFrameReader reader(key, maxMessageBytes);
    std::vector<std::string> events;
    for (const QByteArray& bytes : reads) {
        if (&bytes != &reads.front()) events.push_back("|");
        reader.feed(bytes);
        while (std::optional<WebSocketFrameReader::Event> event = reader.next()) {
            if (event->kind == Kind::close && dropAfterClose) reader.dropMessages();
            events.push_back(describe(*event));
        }
    }
    while (!events.empty() && events.back() == "|") events.pop_back();
    return events;
}

struct Case {
    const char* name;
    std::vector<QByteArray> reads;
    std::vector<std::string> events;
    qint64 maxMessageBytes = 64;
    bool dropAfterClose = false;
};

TEST(WebSocketFrameReader, GivesEachReadsEventsInOrder) {
    const QByteArray text = frame(0x1, "hello");
    const std::vector<Case> cases = {
        {"frames in the answer's own read",
         {answer() + text + frame(0x2, QByteArray("\x00\x01", 2))},
         {"accepted", "text: hello", "binary: 2 bytes"}},
        {"a header split across reads",
         {answer() + text.left(1), text.mid(1, 1), text.mid(2)},
         {"accepted", "|", "|", "text: hello"}},
        {"a ping between fragments comes before their message",
         {answer() + frame(0x1, "hel", false) + frame(0x9, "there?") + frame(0x0, "lo", false),
          frame(0x0, " you")},
         {"accepted", "ping: there?", "|", "text: hello you"}},
        {"a pong is read past", {answer() + frame(0xA, "late") + text}, {"accepted", "text: hello"}},
        {"a close with a code and reason",
         {answer() + frame(0x8, closePayload(4001, "going away"))},
         {"accepted", "close 4001: going away"}},
        {"a close too short for a code",
         {answer() + frame(0x8, "\x03") + frame(0x8, "")},
         {"accepted", "close 1005: ", "close 1005: "}},
        {"a message exactly at the limit",
         {answer() + frame(0x2, QByteArray(300, 'a'))},
         {"accepted", "binary: 300 bytes"},
         300},
        {"a message one byte over the limit, refused before its payload",
         {answer() + frame(0x2, {}, true, 301)},
         {"accepted", "fault 1009: message too big"},
         300},
        {"fragments over the limit together",
         {answer() + frame(0x1, "abcd", false), frame(0x0, "e")},
         {"accepted", "|", "fault 1009: message too big"},
         4},
        {"a 64-bit length past any limit",
         {answer() + frame(0x2, {}, true, int64_t{1} << 40).left(10)},
         {"accepted", "fault 1009: message too big"}},
        {"a UTF-16 surrogate in UTF-8 is not text",
         {answer() + frame(0x1, "\xED\xA0\x80")},
         {"accepted", "fault 1007: text is not UTF-8"}},
        {"an overlong slash is not text",
         {answer() + frame(0x1, "\xC0\xAF")},
         {"accepted", "fault 1007: text is not UTF-8"}},
        {"text split inside a character",
         {answer() + frame(0x1, "gr\xC3", false) +
          frame(0x0,
                "\xBC\xC3\x9F"
                "e")},
         {"accepted",
          "text: gr\xC3\xBC\xC3\x9F"
          "e"}},
        {"nothing after a fault, in that read or later",
         {answer() + frame(0x1, "x") + QByteArray("\x81\x81", 2) + text, text},
         {"accepted", "text: x", "fault 1002: masked frame"}},
        {"a truncated frame waits", {answer() + text.left(4)}, {"accepted"}},
        {"messages after our close are dropped, pings and closes are not",
         {answer() + frame(0x8, closePayload(1000, "")) + frame(0x1, "\xC3\x28") + frame(0x9, "p") +
          frame(0x8, closePayload(1001, ""))},
         {"accepted", "close 1000: ", "ping: p", "close 1001: "},
         64,
         true},
        {"a framing fault after our close still ends the reading",
         {answer() + frame(0x8, closePayload(1000, "")) + frame(0x0, "stray")},
         {"accepted", "close 1000: ", "fault 1002: bad fragment"},
         64,
         true},
        {"a refused answer hides the frames after it",
         {"HTTP/1.1 403 Forbidden\r\n\r\n" + text},
         {"refused: WebSocket handshake refused: HTTP/1.1 403 Forbidden"}},
        {"an answer over 16 KiB in one read",
         {answer("X-Pad: " + QByteArray(16400, 'p') + "\r\n") + text},
         {"refused: WebSocket handshake: the answer is too long"}},
        {"an answer over 16 KiB in two reads",
         {answer("X-Pad: " + QByteArray(16400, 'p') + "\r\n").left(16000),
          answer("X-Pad: " + QByteArray(16400, 'p') + "\r\n").mid(16000) + text},
         {"|", "refused: WebSocket handshake: the answer is too long"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.reads, c.maxMessageBytes, c.dropAfterClose), c.events) << c.name;
}

TEST(WebSocketFrameReader, StopsAtAFaultOrARefusal) {
    for (const QByteArray& bytes :
         {answer() + QByteArray("\x83\x00", 2), QByteArray("HTTP/1.1 500 No\r\n\r\n")}) {
        WebSocketFrameReader reader(key, 64);
        reader.feed(bytes);
        while (reader.next()) {
        }
        EXPECT_TRUE(reader.stopped()) << bytes.toStdString();
        reader.feed(answer() + frame(0x1, "late"));
        EXPECT_FALSE(reader.next().has_value()) << bytes.toStdString();
    }
}

}  // namespace
