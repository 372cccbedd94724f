// What a ws:// server sends, read by the client's frame reader. The input is
// read whole, in two pieces split where the input says and a byte at a time;
// all three must give the same events, and those events must hold to the
// reader's promises: no message over the limit, text that is UTF-8, nothing
// after a fault or a refusal, no message after our close once it drops them.
//
// Bytes: [flags][limit][split high][split low] then what the server sends.
// Flag 1 puts a good handshake answer in front; without it the input carries
// its own. Flag 2 drops messages from the first close frame on, as the client
// does once it has sent its own close.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "client/brain/WebSocketFrameReader.h"

namespace {

using taluvar::WebSocketFrameReader;
using Event = WebSocketFrameReader::Event;
using Kind = Event::Kind;

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "websocket reader invariant broken: %s\n", what.c_str());
    __builtin_trap();
}

const QByteArray key = QByteArrayLiteral("dGhlIHNhbXBsZSBub25jZQ==");
const QByteArray goodAnswer = QByteArrayLiteral(
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");

// Strict UTF-8, written apart from the decoder the reader uses: no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uint8_t c = s[i];
        int more = 0;
        uint32_t cp = 0;
        uint32_t least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (i + more >= n) return false;
        for (int k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

// Reads the pieces in turn and checks each event as it comes.
std::vector<Event> read(const std::vector<QByteArray>& pieces, qint64 limit, bool dropAfterClose) {
    WebSocketFrameReader reader(key, limit);
    std::vector<Event> events;
    bool over = false;  // a fault or a refusal was given
    bool accepted = false;
    bool dropping = false;
    for (const QByteArray& piece : pieces) {
        reader.feed(piece);
        while (std::optional<Event> event = reader.next()) {
            if (over) broken("an event after a fault or a refusal");
            switch (event->kind) {
                case Kind::accepted:
                    if (!events.empty()) broken("the handshake accepted after other events");
                    accepted = true;
                    break;
                case Kind::refused:
                    if (!events.empty()) broken("the handshake refused after other events");
                    if (event->text.isEmpty()) broken("a refusal without words");
                    over = true;
                    break;
                case Kind::text:
                case Kind::binary:
                    if (!accepted) broken("a message before the handshake");
                    if (dropping) broken("a message after the reader was told to drop them");
                    if (event->bytes.size() > limit) broken("a message over the limit");
                    if (event->kind == Kind::text) {
                        if (!isUtf8(event->bytes)) broken("a text message that is not UTF-8");
                        if (event->text.toUtf8() != event->bytes)
                            broken("a text message that is not its bytes");
                    }
                    break;
                case Kind::ping:
                    if (!accepted) broken("a ping before the handshake");
                    if (event->bytes.size() > 125) broken("a ping longer than a control frame");
                    break;
                case Kind::close:
                    if (!accepted) broken("a close before the handshake");
                    if (dropAfterClose && !dropping) {
                        dropping = true;
                        reader.dropMessages();
                    }
                    break;
                case Kind::fault:
                    if (!accepted) broken("a frame fault before the handshake");
                    if (event->text.isEmpty()) broken("a fault without a reason");
                    if (event->code == QWebSocketProtocol::CloseCodeNormal)
                        broken("a fault with a normal close");
                    over = true;
                    break;
            }
            events.push_back(*event);
        }
        if (over != reader.stopped()) broken("the reader's stop and its last event disagree");
    }
    if (over) {
        reader.feed(goodAnswer);
        if (reader.next()) broken("an event after a stop");
    }
    return events;
}

bool same(const std::vector<Event>& a, const std::vector<Event>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].bytes != b[i].bytes || a[i].text != b[i].text ||
            a[i].code != b[i].code)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint8_t flags = data[0];
    const qint64 limit = static_cast<qint64>(data[1]) * 8;
    const size_t split = (static_cast<size_t>(data[2]) << 8) | data[3];
    QByteArray bytes = (flags & 1) != 0 ? goodAnswer : QByteArray();
    bytes.append(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4));
    const bool dropAfterClose = (flags & 2) != 0;

    const std::vector<Event> whole = read({bytes}, limit, dropAfterClose);
    const qsizetype at = static_cast<qsizetype>(split % (static_cast<size_t>(bytes.size()) + 1));
    if (!same(whole, read({bytes.left(at), bytes.mid(at)}, limit, dropAfterClose)))
        broken("two pieces read unlike one");
    std::vector<QByteArray> single;
    single.reserve(static_cast<size_t>(bytes.size()));
    for (char c : bytes) single.emplace_back(1, c);
    if (!same(whole, read(single, limit, dropAfterClose))) broken("a byte at a time read unlike one piece");
    return 0;
}
