#pragma once

#include <QUrl>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/brain/SessionLink.h"
#include "core/wire/Envelope.h"
#include "core/wire/MediaFrame.h"

namespace taluvar {

class BrainSocket;

// The one WebSocket link to the brain. Text messages are envelopes, binary
// messages media frames. It never reconnects and sends no pings; the end of the
// link is reported once through onClose. Lives on the main thread: every
// callback runs there, from the event loop.
class BrainConnection final : public SessionLink {
  public:
    static constexpr qint64 maxIncomingMessageBytes = 16 * 1024 * 1024;

    explicit BrainConnection(QUrl url);
    ~BrainConnection() override;
    BrainConnection(const BrainConnection&) = delete;
    BrainConnection& operator=(const BrainConnection&) = delete;

    // The callbacks are the link's; the one set when a message is delivered is
    // the one called. onClose gets "closed (code)" or "closed (code): reason"
    // after a close handshake; a link that failed or was lost (the brain died)
    // in the socket's own words.

    [[nodiscard]] const QUrl& url() const { return m_url; }
    [[nodiscard]] bool isOpen() const override { return m_isOpen.load(); }
    [[nodiscard]] int64_t sentFrames() const { return m_sentFrames.load(); }
    [[nodiscard]] int64_t sentEvents() const { return m_sentEvents.load(); }

    // Opens the socket; called once per object.
    void connect() override;
    // Main thread only. Once open, and with nothing queued ahead of it from
    // another thread, it is written to the socket at once, not on the event
    // loop's next pass. An envelope that cannot be encoded is neither sent nor counted.
    void send(const Envelope& envelope) override;
    // Any thread; off the main thread the bytes are handed to it.
    void send(const MediaFrame& frame) override;
    // Closes with the normal close code; the end is still reported through onClose.
    void close() override;

  private:
    // Sends on the socket's thread, after everything queued before it.
    void queue(std::function<void()> send);
    void sendText(const QString& text);
    void sendBinary(const QByteArray& bytes);
    void opened();
    void socketEnded();
    void closed(const std::string& reason);
    void received(const QString& text);
    void received(const QByteArray& bytes);
    // Runs a report later from the event loop, never from inside the socket's
    // own code, so that the owner may drop the connection in any callback.
    void deliver(std::function<void(BrainConnection&)> report);

    QUrl m_url;
    std::unique_ptr<BrainSocket> m_socket;
    // Present from connect() until the end is reported.
    std::atomic<bool> m_hasTask{false};
    std::atomic<bool> m_isOpen{false};
    std::atomic<int64_t> m_sentFrames{0};
    std::atomic<int64_t> m_sentEvents{0};
    std::atomic<int64_t> m_queuedSends{0};  // queued to the socket's thread, not yet sent
    bool m_wasOpened = false;
    bool m_closing = false;
    // What was sent before the handshake finished goes out once it has.
    std::vector<std::function<void()>> m_pendingSends;
    // Reports still queued when the connection goes are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
