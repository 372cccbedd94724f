#pragma once

#include <memory>
#include <string>

#include "client/brain/BrainConnection.h"
#include "client/session/SessionLink.h"

namespace taluvar {

// The session's link over the real WebSocket connection.
class BrainConnectionLink final : public SessionLink {
  public:
    explicit BrainConnectionLink(const std::string& url);

    [[nodiscard]] bool isOpen() const override { return m_connection.isOpen(); }
    void connect() override;
    void send(const Envelope& envelope) override { m_connection.send(envelope); }
    void send(const MediaFrame& frame) override { m_connection.send(frame); }
    void close() override { m_connection.close(); }

    [[nodiscard]] BrainConnection& connection() { return m_connection; }

  private:
    BrainConnection m_connection;
};

}  // namespace taluvar
