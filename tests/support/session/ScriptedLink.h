#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/brain/SessionLink.h"
#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar::support {

// A brain link in memory. The test plays the brain: it opens the link,
// delivers envelopes and frames, and reads what the session sent. Like the
// real connection it reports through the main-thread dispatcher, never from
// inside a call.
class ScriptedLink final : public SessionLink {
  public:
    struct Sent {
        std::optional<Envelope> envelope;
        std::optional<MediaFrame> frame;
    };

    explicit ScriptedLink(std::shared_ptr<MainThreadDispatcher> mainThread)
        : m_mainThread(std::move(mainThread)) {}

    [[nodiscard]] bool isOpen() const override {
        std::lock_guard lock(m_mutex);
        return m_open;
    }
    void connect() override {
        std::lock_guard lock(m_mutex);
        ++m_connects;
    }
    void send(const Envelope& envelope) override {
        try {
            (void)envelope.encoded();
        } catch (const std::exception&) {
            return;  // as the connection does
        }
        std::lock_guard lock(m_mutex);
        m_sent.push_back({envelope, std::nullopt});
    }
    void send(const MediaFrame& frame) override {
        std::lock_guard lock(m_mutex);
        m_sent.push_back({std::nullopt, frame});
    }
    void close() override {
        std::lock_guard lock(m_mutex);
        m_open = false;
        ++m_closes;
    }

    // ---- the brain's side
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        later([](ScriptedLink& link) {
            if (auto call = link.onOpen) call();
        });
    }
    void deliver(Envelope envelope) {
        later([envelope = std::move(envelope)](ScriptedLink& link) {
            if (auto call = link.onEvent) call(envelope);
        });
    }
    void deliver(std::string type, JSONValue data) {
        deliver(Envelope{std::move(type), Envelope::newID(), std::nullopt, 0, std::move(data)});
    }
    void deliverMedia(MediaFrame frame) {
        later([frame = std::move(frame)](ScriptedLink& link) {
            if (auto call = link.onMedia) call(frame);
        });
    }
    // The link stops carrying anything without having reported its end yet.
    void drop() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    // The server ends the link.
    void end(std::string reason) {
        {
            std::lock_guard lock(m_mutex);
            m_open = false;
        }
        later([reason = std::move(reason)](ScriptedLink& link) {
            if (auto call = link.onClose) call(reason);
        });
    }

    [[nodiscard]] std::vector<Sent> sent() const {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    // The envelopes sent, of one type or of every type.
    [[nodiscard]] std::vector<Envelope> envelopes(std::string_view type = {}) const {
        std::lock_guard lock(m_mutex);
        std::vector<Envelope> out;
        for (const Sent& s : m_sent)
            if (s.envelope && (type.empty() || s.envelope->type == type)) out.push_back(*s.envelope);
        return out;
    }
    [[nodiscard]] std::vector<MediaFrame> frames() const {
        std::lock_guard lock(m_mutex);
        std::vector<MediaFrame> out;
        for (const Sent& s : m_sent)
            if (s.frame) out.push_back(*s.frame);
        return out;
    }
    void clearSent() {
        std::lock_guard lock(m_mutex);
        m_sent.clear();
    }
    [[nodiscard]] int connects() const {
        std::lock_guard lock(m_mutex);
        return m_connects;
    }
    [[nodiscard]] int closes() const {
        std::lock_guard lock(m_mutex);
        return m_closes;
    }

  private:
    void later(std::function<void(ScriptedLink&)> report) {
        std::weak_ptr<bool> alive = m_alive;
        m_mainThread->post([this, alive, report = std::move(report)] {
            if (alive.lock()) report(*this);
        });
    }

    std::shared_ptr<MainThreadDispatcher> m_mainThread;
    mutable std::mutex m_mutex;
    bool m_open = false;
    int m_connects = 0;
    int m_closes = 0;
    std::vector<Sent> m_sent;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar::support
