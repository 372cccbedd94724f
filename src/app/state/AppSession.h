#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/act/Executor.h"
#include "client/session/DisconnectReason.h"
#include "core/wire/CommandRecords.h"
#include "core/wire/InputMode.h"
#include "core/wire/LiveRecords.h"
#include "core/wire/SessionCreate.h"
#include "core/wire/StatusRecords.h"
#include "core/wire/Taluvar.h"

namespace taluvar {

// What the application state needs of one client session to the brain. The
// names are the session's own, so a real session binds to it field by field.
class AppSession {
  public:
    // The configuration fields the application sets; the session keeps its own
    // defaults for the rest.
    struct Config {
        std::string brainURL = std::string(Taluvar::defaultBrainURL);  // always a valid address
        InputMode mode = InputMode::dryRun;
        bool driveConsent = false;
        bool includeOwnWindows = false;  // the capture option
        double confirmCountdown = 10;    // seconds
        bool speakLive = false;
    };

    // The session's reports the application listens to, on the main thread;
    // each is silent until set.
    struct Events {
        std::function<void(const std::string&)> log = [](const std::string&) {};
        std::function<void(const SessionCreated&)> connected = [](const SessionCreated&) {};
        std::function<void(const DisconnectReason&)> disconnected = [](const DisconnectReason&) {};
        std::function<void(const LabelUpdated&)> label = [](const LabelUpdated&) {};
        std::function<void(const TaskUpdated&)> task = [](const TaskUpdated&) {};
        std::function<void(const ClockReport&)> clock = [](const ClockReport&) {};
        std::function<void(const std::string& text)> say = [](const std::string&) {};
        std::function<void(const ErrorEvent&)> error = [](const ErrorEvent&) {};
        std::function<void(const WireCommand&, const ExecOutcome&)> commandDone = [](const WireCommand&,
                                                                                     const ExecOutcome&) {};
        std::function<void(const LiveState&)> liveState = [](const LiveState&) {};
        std::function<void(const std::string& message)> captureError = [](const std::string&) {};
        std::function<void()> userStopped = [] {};
    };

    virtual ~AppSession() = default;

    // Set before start().
    virtual void setEvents(Events events) = 0;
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
using SessionFactory = std::function<std::unique_ptr<AppSession>(const AppSession::Config&)>;

}  // namespace taluvar
