#pragma once

#include <functional>
#include <string>

#include "core/wire/Envelope.h"
#include "core/wire/MediaFrame.h"

namespace taluvar {

// The session's one channel to the brain: envelopes as text messages, media
// frames as binary ones. Callbacks run on the main thread, never from inside
// a call into the link; the end of the link is reported once through onClose.
class SessionLink {
  public:
    virtual ~SessionLink() = default;

    // Set and replaced by the session on the main thread.
    std::function<void(const Envelope&)> onEvent;
    std::function<void(const MediaFrame&)> onMedia;
    std::function<void()> onOpen;
    std::function<void(const std::string&)> onClose;

    [[nodiscard]] virtual bool isOpen() const = 0;
    // Opens the link; once.
    virtual void connect() = 0;
    // Main thread only. An envelope that cannot be encoded is not sent.
    virtual void send(const Envelope& envelope) = 0;
    // Any thread.
    virtual void send(const MediaFrame& frame) = 0;
    // Closes with the normal close code.
    virtual void close() = 0;
};

}  // namespace taluvar
