#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/apps/Apps.h"
#include "client/audio/VoicePlayer.h"
#include "client/platform/Platform.h"
#include "client/runtime/SerialQueue.h"
#include "client/session/SessionConfig.h"
#include "client/session/SessionEvents.h"
#include "client/session/SessionOverlay.h"
#include "core/safety/ProcessIdentity.h"
#include "core/wire/AXRecords.h"
#include "core/wire/ConfirmRecords.h"
#include "core/wire/LiveRecords.h"
#include "core/wire/Mapping.h"
#include "core/wire/MediaFrame.h"
#include "core/wire/SessionClock.h"
#include "core/wire/StatusRecords.h"

namespace taluvar {

// The brain's requests of the session beside commands: accessibility
// queries, answered on their own queue; confirmations, through the buddy or
// the confirm policy; ink marks; live voice, its state and the voice played.
// Main thread only.
class SessionRequests {
  public:
    static constexpr int64_t axLimit = 300;
    static constexpr int64_t axMaxNodes = 4000;

    // What the requests ask of the session around them.
    struct Hooks {
        // Runs work on the main thread while the session lives; from any thread.
        std::function<void(std::function<void()>)> onMain;
        std::function<void(const AXResult&)> answer;
        std::function<void(const ConfirmReply&)> reply;
        // The frame stream's latest mapping and bound target.
        std::function<std::optional<Mapping>()> latest;
        std::function<std::optional<ProcessIdentity>()> bound;
        // Whether commands run, and whether the user stopped them.
        std::function<bool()> busy;
        std::function<bool()> stopped;
    };

    SessionRequests(const SessionConfig& config, Platform platform, std::shared_ptr<Apps> apps,
                    std::shared_ptr<SerialQueue> axWork, std::shared_ptr<SessionClock> clock,
                    SessionOverlay* overlay, SessionEvents& events, Hooks hooks);

    [[nodiscard]] const std::optional<LiveState>& live() const { return m_live; }

    void answerAX(const AXQuery& query);
    void confirm(const ConfirmRequest& request);
    void ink(const InkDraw& draw);
    void liveState(const LiveState& state);
    void liveTranscript(const LiveTranscript& line);
    void liveActivity(const LiveActivity& activity);
    // The brain's voice, played while live speech is on and the user has not stopped.
    void media(const MediaFrame& frame);
    // Drops the voice still to be played.
    void flushVoice();
    // Stops answering queries that come back.
    void close() { m_closed = true; }

  private:
    const SessionConfig& m_config;
    Platform m_platform;
    std::shared_ptr<Apps> m_apps;
    std::shared_ptr<SerialQueue> m_axWork;
    std::shared_ptr<SessionClock> m_clock;
    SessionOverlay* m_overlay;
    SessionEvents& m_events;
    Hooks m_hooks;
    std::optional<LiveState> m_live;
    std::unique_ptr<VoicePlayer> m_voice;
    bool m_closed = false;
};

}  // namespace taluvar
