#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/apps/Apps.h"
#include "client/capture/CaptureError.h"
#include "client/capture/CaptureOptions.h"
#include "client/capture/CaptureStage.h"
#include "client/capture/CaptureTrouble.h"
#include "client/capture/CapturedFrame.h"
#include "client/capture/FrameGate.h"
#include "client/capture/FrameMask.h"
#include "client/platform/DisplaySource.h"
#include "client/platform/ImageScaler.h"
#include "client/platform/JpegEncoder.h"
#include "client/platform/OwnWindows.h"
#include "client/platform/ProcessTable.h"
#include "client/platform/ScreenSource.h"
#include "client/platform/WindowList.h"
#include "client/platform/Workspace.h"
#include "client/runtime/BandWorkers.h"
#include "client/runtime/SerialQueue.h"
#include "core/safety/ProcessIdentity.h"
#include "core/wire/DisplayGeometry.h"
#include "core/wire/SessionClock.h"

namespace taluvar {

// The agent's eye: captures one display, or only a bound target's windows,
// drops unchanged frames, masks what the brain must not see, encodes JPEG and
// hands out numbered frames with their geometry. One capturer per run.
class ScreenCapturer : public std::enable_shared_from_this<ScreenCapturer> {
  public:
    struct Services {
        std::shared_ptr<ScreenSource> screen;
        // Brings samples the platform left at their own size to the stream's.
        std::shared_ptr<ImageScaler> scaler;
        std::shared_ptr<JpegEncoder> jpeg;
        std::shared_ptr<WindowList> windows;
        std::shared_ptr<DisplaySource> displays;
        std::shared_ptr<ProcessTable> processes;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Apps> apps;
        // How start() pauses between looks for the target; a thread sleep by default.
        std::function<void(std::chrono::milliseconds)> sleep;
        // Where samples are handled; a new "taluvar.capture" queue by default.
        std::shared_ptr<SerialQueue> queue;
        // This application's windows, masked out unless the model may see them.
        std::shared_ptr<const OwnWindows> ownWindows;
        // Where the window list of a sample is read while the gate looks and
        // the frame is scaled; a new "taluvar.capture.windows" queue by default.
        std::shared_ptr<SerialQueue> windowQueue;
        // Threads for the gate's look at a large image; none samples on the queue alone.
        std::shared_ptr<BandWorkers> bands;
    };

    static constexpr int64_t gateThreshold = 6;
    static constexpr double regionPad = 8;
    static constexpr int queueDepth = 3;
    static constexpr std::chrono::milliseconds targetPoll{250};

    [[nodiscard]] static std::shared_ptr<ScreenCapturer> make(
        Services services, CaptureOptions options, std::shared_ptr<const SessionClock> clock,
        std::function<void(const CapturedFrame&)> onFrame);
    ~ScreenCapturer();

    // Returns once the stream runs. Runs on the caller's thread; may wait for
    // the target up to options().targetWait seconds.
    [[nodiscard]] std::optional<CaptureError> start();
    // Stops for good; any thread, any time, more than once.
    void stop();

    [[nodiscard]] const CaptureOptions& options() const { return m_options; }
    [[nodiscard]] int64_t framesSeen() const { return m_framesSeen.load(); }
    [[nodiscard]] int64_t framesSent() const { return m_framesSent.load(); }
    [[nodiscard]] bool hasPermission() const { return m_services.screen->hasPermission(); }
    [[nodiscard]] SerialQueue& queue() const { return *m_services.queue; }
    // The target's process once start() has found it; any thread.
    [[nodiscard]] std::optional<ProcessIdentity> bound() const;

    // Set before start(); called on the capture queue or the caller's thread.
    std::function<void(const CaptureTrouble&)> onError;
    std::function<void(const std::string&)> onLog;
    // Set before start(), for measuring; called on the capture queue, and on
    // the window queue for the window list's own stages.
    std::function<void(CaptureStage)> onStage;

  private:
    ScreenCapturer(Services services, CaptureOptions options, std::shared_ptr<const SessionClock> clock,
                   std::function<void(const CapturedFrame&)> onFrame);

    [[nodiscard]] bool stopped() const;
    [[nodiscard]] StreamConfig configuration(const DisplayGeometry& region) const;
    [[nodiscard]] std::optional<ProcessIdentity> identityOf(int32_t pid) const;
    [[nodiscard]] DisplayGeometry geometry(uint32_t displayId) const;
    // What the brain may see of a frame right now.
    struct Visible {
        std::vector<FrameMask::PixelRect> hidden;
        std::optional<int64_t> windows;  // target windows shown
    };

    void handle(const ScreenSample& sample);
    [[nodiscard]] std::optional<DisplayGeometry> sampleArea(const ScreenSample& sample) const;
    void refreshRegionIfDue();
    using WindowsResult = PlatformResult<std::vector<WindowInfo>>;
    // The window list, read on the window queue; nothing when no mask needs it.
    [[nodiscard]] std::optional<std::future<WindowsResult>> readWindows();
    // Absent when the windows cannot be read, no target window shows, or the target has gone.
    [[nodiscard]] std::optional<Visible> visible(const Mapping& mapping,
                                                 std::optional<std::future<WindowsResult>> windows);
    // The sample at the stream's size in m_frame, unmasked; false when the
    // sample is already at that size or cannot be scaled.
    [[nodiscard]] bool scaleIntoFrame(const ScreenSample& sample);
    // scaled: m_frame already holds the sample scaled by scaleIntoFrame.
    void emit(const ScreenSample& sample, std::vector<int64_t> changed, const DisplayGeometry& area,
              const Visible& seen, bool scaled);
    void targetExited();
    void log(const std::string& line) const;
    // A platform failure passed on; a refusal when the screen may not be read.
    [[nodiscard]] CaptureError platformFailure(const PlatformError& error) const;
    void reached(CaptureStage stage) const {
        if (onStage) onStage(stage);
    }

    Services m_services;
    CaptureOptions m_options;
    std::shared_ptr<const SessionClock> m_clock;
    std::function<void(const CapturedFrame&)> m_onFrame;

    mutable std::mutex m_stopLock;  // guards m_stopped, m_stream and m_bound's writes and outside reads
    bool m_stopped = false;
    std::shared_ptr<ScreenStream> m_stream;

    // Below: the capture queue's, apart from what start() sets before the first sample.
    // The gate compares what the brain would see; the raw gate tells when the
    // screen moved at all, so that unchanged samples need no window list.
    FrameGate m_gate{gateThreshold};
    FrameGate m_rawGate{gateThreshold};
    std::vector<FrameMask::PixelRect> m_hidden;  // as the gate last saw it
    std::vector<uint8_t> m_frame;                // reused for every frame sent
    uint32_t m_seq = 0;
    double m_lastSent = -1;
    DisplayGeometry m_display;
    DisplayGeometry m_fullDisplay;
    // Samples handed to the queue and not yet handled.
    std::shared_ptr<std::atomic<int>> m_inFlight = std::make_shared<std::atomic<int>>(0);
    std::atomic<int64_t> m_framesSeen{0};
    std::atomic<int64_t> m_framesSent{0};
    std::optional<int32_t> m_targetPID;
    double m_lastRegionCheck = 0;
    std::string m_lastWindowsLogged;
    bool m_regionPending = false;
    uint64_t m_regionSince = 0;
    std::optional<ProcessIdentity> m_bound;
    int32_t m_ownPid = 0;
};

}  // namespace taluvar
