#pragma once

#include <functional>
#include <string>

#include "client/act/Executor.h"
#include "client/capture/CaptureError.h"
#include "client/capture/CapturedFrame.h"
#include "client/session/DisconnectReason.h"
#include "core/wire/AXRecords.h"
#include "core/wire/CommandRecords.h"
#include "core/wire/ConfirmRecords.h"
#include "core/wire/LiveRecords.h"
#include "core/wire/SessionCreate.h"
#include "core/wire/StatusRecords.h"

namespace taluvar {

// How a session reports back to its owner. Every callback runs on the main
// thread; one left as it is does nothing.
struct SessionEvents {
    std::function<void(const std::string&)> log = [](const std::string&) {};
    std::function<void(const SessionCreated&)> connected = [](const SessionCreated&) {};
    std::function<void(const DisconnectReason&)> disconnected = [](const DisconnectReason&) {};
    std::function<void(const LabelUpdated&)> label = [](const LabelUpdated&) {};
    std::function<void(const TaskUpdated&)> task = [](const TaskUpdated&) {};
    std::function<void(const ClockReport&)> clock = [](const ClockReport&) {};
    std::function<void(const std::string&)> say = [](const std::string&) {};
    std::function<void(const ErrorEvent&)> error = [](const ErrorEvent&) {};
    std::function<void(const WireCommand&, const ExecOutcome&)> commandDone = [](const WireCommand&,
                                                                                 const ExecOutcome&) {};
    std::function<void(const SafetyEvent&, bool finished)> safety = [](const SafetyEvent&, bool) {};
    std::function<void(const CapturedFrame&)> frame = [](const CapturedFrame&) {};
    std::function<void(const LiveState&)> liveState = [](const LiveState&) {};
    std::function<void(const LiveTranscript&)> liveTranscript = [](const LiveTranscript&) {};
    std::function<void(const LiveActivity&)> liveActivity = [](const LiveActivity&) {};
    std::function<void(const AXQuery&, int64_t elements, double milliseconds)> axQuery =
        [](const AXQuery&, int64_t, double) {};
    std::function<void(const CaptureError&)> captureError = [](const CaptureError&) {};
    std::function<void()> userStopped = [] {};
};

}  // namespace taluvar
