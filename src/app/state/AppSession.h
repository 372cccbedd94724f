#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/session/SessionConfig.h"
#include "client/session/SessionEvents.h"

namespace taluvar {

// What the application needs of one client session to the brain.
class AppSession {
  public:
    virtual ~AppSession() = default;

    // Set before start(); reports left as they are do nothing.
    virtual void setEvents(SessionEvents events) = 0;
    virtual void setIsMicActive(std::function<bool()> isMicActive) = 0;

    virtual void start() = 0;
    // Ends the session for good; harmless twice.
    virtual void close() = 0;
    virtual void sendText(const std::string& text) = 0;
    // The user's stop: halts the agent until the next request.
    virtual void userStop() = 0;
    virtual void startLive(const std::string& provider) = 0;
};

// Builds a session from the configuration; the binding supplies the overlay
// and the platform.
using SessionFactory = std::function<std::unique_ptr<AppSession>(const SessionConfig&)>;

}  // namespace taluvar
