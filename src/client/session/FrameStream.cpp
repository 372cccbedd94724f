#include "client/session/FrameStream.h"

#include "client/capture/CaptureWindows.h"

namespace taluvar {

FrameStream::FrameStream(const SessionConfig& config, const SessionServices& services,
                         std::shared_ptr<Apps> apps, std::shared_ptr<SerialQueue> captureQueue,
                         std::shared_ptr<SessionClock> clock, Hooks hooks)
    : m_config(config),
      m_services(services),
      m_apps(std::move(apps)),
      m_captureQueue(std::move(captureQueue)),
      m_clock(std::move(clock)),
      m_hooks(std::move(hooks)),
      m_history(m_config.staleMs, historyCapacity) {}

void FrameStream::start() {
    startCapture();
    watchTargetApp();
}

void FrameStream::stop() {
    m_stopped = true;
    for (WorkspaceObserver observer : m_appObservers) m_services.platform.workspace->removeObserver(observer);
    m_appObservers.clear();
    m_capturing = true;  // no pending retry may start capture again
    if (m_capturer) m_capturer->stop();
}

void FrameStream::startCapture() {
    CaptureOptions options = m_config.capture;
    if (!options.targetApp || options.targetApp->empty()) options.targetApp = m_config.targetApp;
    const Platform& p = m_services.platform;
    ScreenCapturer::Services services;
    services.screen = p.screen;
    services.scaler = p.scaler;
    services.jpeg = p.jpeg;
    services.windows = p.windows;
    services.displays = p.displays;
    services.processes = p.processes;
    services.workspace = p.workspace;
    services.apps = m_apps;
    services.sleep = m_services.sleep;
    services.queue = m_captureQueue;
    services.ownWindows = m_services.ownWindows;
    services.bands = p.imageBands;
    auto onMain = m_hooks.onMain;
    auto capturer = ScreenCapturer::make(services, options, m_clock, [this, onMain](const CapturedFrame& f) {
        onMain([this, f] { received(f); });
    });
    capturer->onLog = [this, onMain](const std::string& text) {
        onMain([this, text] { m_hooks.log(text); });
    };
    std::weak_ptr<ScreenCapturer> weakCapturer = capturer;
    capturer->onError = [this, onMain, weakCapturer](const CaptureTrouble& trouble) {
        onMain([this, weakCapturer, trouble] {
            m_hooks.log(trouble.message);
            // Only the capturer running now says whether capture runs.
            if (trouble.kind == CaptureTrouble::Kind::targetExited && !m_stopped &&
                m_capturer == weakCapturer.lock()) {
                m_capturing = false;
            }
        });
    };
    m_capturer = capturer;
    m_capturing = true;
    // Starting may wait for the target's window, so it never runs on the main thread.
    m_captureQueue->async([this, capturer, onMain] {
        std::optional<CaptureError> error = capturer->start();
        if (!error) return;
        onMain([this, weakCapturer = std::weak_ptr<ScreenCapturer>(capturer), error = *error] {
            if (m_stopped || m_capturer != weakCapturer.lock()) return;
            m_capturing = false;
            m_hooks.log("capture failed: " + error.message);
            m_hooks.captureError(error);
        });
    });
}

void FrameStream::received(const CapturedFrame& frame) {
    if (!m_hooks.linkOpen()) return;
    m_hooks.send(frame);
    m_history.record(frame.seq, frame.ts, frame.changedRect);
    m_frames[frame.seq] = frame.mapping();
    if (m_frames.size() > frameMappings) m_frames.erase(m_frames.begin());
    m_latest = frame.mapping();
    m_hooks.sent(frame);
}

std::optional<Mapping> FrameStream::mapping(std::optional<uint32_t> frameSeq) const {
    if (frameSeq) {
        if (auto it = m_frames.find(*frameSeq); it != m_frames.end()) return it->second;
    }
    return m_latest;
}

bool FrameStream::isStale(std::optional<uint32_t> frameSeq, double now, PixelPoint point,
                          int64_t radius) const {
    return m_history.isStale(frameSeq, now, FrameHistory::PixelPoint{point.x, point.y}, radius);
}

std::optional<ProcessIdentity> FrameStream::bound() const {
    return m_capturer ? m_capturer->bound() : std::nullopt;
}

std::optional<int32_t> FrameStream::targetPid() const {
    if (auto identity = bound()) return identity->pid;
    if (!m_config.targetApp) return std::nullopt;
    const Platform& p = m_services.platform;
    if (auto app = CaptureWindows::targetProcess(*m_config.targetApp, *p.workspace, *m_apps)) return app->pid;
    return std::nullopt;
}

void FrameStream::watchTargetApp() {
    if (!m_config.targetApp || !m_appObservers.empty()) return;
    // A target that was closed may come back with a launch that never takes the front, or by coming to it.
    auto retry = [this, onMain = m_hooks.onMain, scheduler = m_services.scheduler](const RunningApp&) {
        (void)scheduler->after(retryDelay, [this, onMain] {
            onMain([this] {
                if (m_stopped || !m_hooks.linkOpen() || m_capturing) return;
                if (m_capturer) m_capturer->stop();
                m_hooks.log("capture: retrying target app");
                startCapture();
            });
        });
    };
    Workspace& workspace = *m_services.platform.workspace;
    for (WorkspaceObserver observer : {workspace.observeLaunches(retry), workspace.observeActivations(retry)})
        if (observer != 0) m_appObservers.push_back(observer);
}

}  // namespace taluvar
