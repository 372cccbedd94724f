#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/capture/ScreenCapturer.h"
#include "client/session/SessionConfig.h"
#include "client/session/SessionServices.h"
#include "core/safety/FrameHistory.h"
#include "core/wire/Mapping.h"

namespace taluvar {

// The session's screen frames: the capturer, the mapping of each frame sent,
// what changed where and when, and the watch for a target app that comes
// back. Main thread only; capture starts on the capture queue.
class FrameStream {
  public:
    static constexpr int64_t historyCapacity = 64;
    static constexpr size_t frameMappings = 64;
    static constexpr std::chrono::milliseconds retryDelay{500};

    // What the stream asks of the session around it.
    struct Hooks {
        // Runs work on the main thread while the session lives; from any thread.
        std::function<void(std::function<void()>)> onMain;
        std::function<bool()> linkOpen;
        // Sends a frame and its metadata to the brain, then reports it sent.
        std::function<void(const CapturedFrame&)> send;
        std::function<void(const CapturedFrame&)> sent;
        std::function<void(const std::string&)> log;
        std::function<void(const CaptureError&)> captureError;
    };

    FrameStream(const SessionConfig& config, const SessionServices& services, std::shared_ptr<Apps> apps,
                std::shared_ptr<SerialQueue> captureQueue, std::shared_ptr<SessionClock> clock, Hooks hooks);

    // Starts capture and the watch for the target app.
    void start();
    // For good: the watch is removed and no retry starts capture again.
    void stop();
    // A frame the capturer made, sent while the link is open.
    void received(const CapturedFrame& frame);

    // The mapping of a frame sent, else of the latest one.
    [[nodiscard]] std::optional<Mapping> mapping(std::optional<uint32_t> frameSeq) const;
    [[nodiscard]] const std::optional<Mapping>& latest() const { return m_latest; }
    [[nodiscard]] bool isStale(std::optional<uint32_t> frameSeq, double now, PixelPoint point,
                               int64_t radius) const;
    // The target's process the capturer is bound to.
    [[nodiscard]] std::optional<ProcessIdentity> bound() const;
    // The target's process: the bound one, else the one its name finds.
    [[nodiscard]] std::optional<int32_t> targetPid() const;

  private:
    void startCapture();
    void watchTargetApp();

    const SessionConfig& m_config;
    SessionServices m_services;
    std::shared_ptr<Apps> m_apps;
    std::shared_ptr<SerialQueue> m_captureQueue;
    std::shared_ptr<SessionClock> m_clock;
    Hooks m_hooks;
    std::shared_ptr<ScreenCapturer> m_capturer;
    bool m_capturing = false;
    bool m_stopped = false;
    FrameHistory m_history;
    std::map<uint32_t, Mapping> m_frames;
    std::optional<Mapping> m_latest;
    // Removed at stop().
    std::vector<WorkspaceObserver> m_appObservers;
};

}  // namespace taluvar
