#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "client/act/CommandProbe.h"
#include "client/apps/Apps.h"
#include "client/brain/SessionLink.h"
#include "client/platform/OwnWindows.h"
#include "client/platform/Platform.h"
#include "client/runtime/MainThreadDispatcher.h"
#include "client/runtime/Scheduler.h"
#include "client/runtime/SerialQueue.h"
#include "client/session/CrashRelease.h"
#include "core/wire/SessionClock.h"

namespace taluvar {

// What a session works through. The platform, the main-thread dispatcher and
// the scheduler are required; everything else has a default.
struct SessionServices {
    Platform platform;
    std::shared_ptr<MainThreadDispatcher> mainThread;
    // Timers; their work may fire on any thread, the session hops to the main one.
    std::shared_ptr<Scheduler> scheduler;
    // The brain link for an address; a WebSocket connection by default.
    std::function<std::unique_ptr<SessionLink>(const std::string& url)> makeLink;
    // Released at exit and on termination signals; none: nothing is.
    std::shared_ptr<CrashRelease> crashRelease;
    // Shared with the application, which tracks the last other application in front.
    std::shared_ptr<Apps> apps;
    // The application's own windows, masked from captures and never the target of a click.
    std::shared_ptr<OwnWindows> ownWindows;
    // The session clock's time source; the system's uptime by default.
    SessionClock::UptimeSource uptime;
    // Blocks the calling worker thread (typing pauses, waiting for a target); a real sleep by default.
    std::function<void(std::chrono::milliseconds)> sleep;
    // "taluvar.exec", "taluvar.ax" and "taluvar.capture"; new queues by default.
    std::shared_ptr<SerialQueue> work;
    std::shared_ptr<SerialQueue> axWork;
    std::shared_ptr<SerialQueue> captureQueue;
    // Told where each command is on its trip; none by default.
    CommandProbe probe;
};

}  // namespace taluvar
