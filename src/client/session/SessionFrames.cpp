// Frames and client state of the client session.
#include "client/capture/CaptureWindows.h"
#include "client/capture/Displays.h"
#include "client/session/ClientSession.h"
#include "core/wire/EventType.h"

namespace taluvar {

void ClientSession::startCapture() {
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
    std::weak_ptr<ClientSession> weak = weak_from_this();
    std::shared_ptr<MainThreadDispatcher> mainThread = m_services.mainThread;
    auto capturer =
        ScreenCapturer::make(services, options, m_clock, [weak, mainThread](const CapturedFrame& f) {
            mainThread->post([weak, f] {
                if (auto self = weak.lock()) self->sendFrame(f);
            });
        });
    capturer->onLog = [weak, mainThread](const std::string& text) {
        mainThread->post([weak, text] {
            if (auto self = weak.lock()) self->log(text);
        });
    };
    std::weak_ptr<ScreenCapturer> weakCapturer = capturer;
    capturer->onError = [weak, weakCapturer, mainThread](const std::string& text) {
        mainThread->post([weak, weakCapturer, text] {
            auto self = weak.lock();
            if (!self) return;
            self->log(text);
            // Only the capturer running now says whether capture runs.
            if (text.find("target app exited") != std::string::npos && !self->m_closed &&
                self->m_capturer == weakCapturer.lock()) {
                self->m_capturing = false;
            }
        });
    };
    m_capturer = capturer;
    m_capturing = true;
    // Starting may wait for the target's window, so it never runs on the main thread.
    m_captureQueue->async([capturer, weak, mainThread] {
        std::optional<CaptureError> error = capturer->start();
        if (!error) return;
        mainThread->post(
            [weak, weakCapturer = std::weak_ptr<ScreenCapturer>(capturer), message = error->message] {
                auto self = weak.lock();
                if (!self || self->m_closed || self->m_capturer != weakCapturer.lock()) return;
                self->m_capturing = false;
                self->log("capture failed: " + message);
                self->m_events.captureError(message);
            });
    });
    watchTargetApp();
}

void ClientSession::sendFrame(const CapturedFrame& frame) {
    if (!m_connection->isOpen()) return;
    m_connection->send(MediaFrame{MediaFrame::Kind::jpeg, frame.ts, frame.seq, frame.jpeg});
    send(EventType::mediaFrameMeta, frame.meta());
    m_history.record(frame.seq, frame.ts, frame.changedRect);
    m_frames[frame.seq] = frame.mapping();
    if (m_frames.size() > frameMappings) m_frames.erase(m_frames.begin());
    m_latest = frame.mapping();
    m_events.frame(frame);
}

void ClientSession::watchTargetApp() {
    if (!m_config.targetApp || !m_appObservers.empty()) return;
    // A target that was closed may come back with a launch that never takes the front, or by coming to it.
    std::weak_ptr<ClientSession> weak = weak_from_this();
    std::shared_ptr<MainThreadDispatcher> mainThread = m_services.mainThread;
    std::shared_ptr<Scheduler> scheduler = m_services.scheduler;
    auto retry = [weak, mainThread, scheduler](const RunningApp&) {
        if (weak.expired()) return;
        (void)scheduler->after(retryDelay, [weak, mainThread] {
            mainThread->post([weak] {
                auto self = weak.lock();
                if (!self || self->m_closed || !self->m_connection->isOpen() || self->m_capturing) return;
                if (self->m_capturer) self->m_capturer->stop();
                self->log("capture: retrying target app");
                self->startCapture();
            });
        });
    };
    Workspace& workspace = *m_services.platform.workspace;
    for (WorkspaceObserver observer : {workspace.observeLaunches(retry), workspace.observeActivations(retry)})
        if (observer != 0) m_appObservers.push_back(observer);
}

void ClientSession::scheduleStateTick() {
    m_stateTimer.cancel();
    std::weak_ptr<ClientSession> weak = weak_from_this();
    std::shared_ptr<MainThreadDispatcher> mainThread = m_services.mainThread;
    m_stateTimer = m_services.scheduler->after(stateInterval, [weak, mainThread] {
        mainThread->post([weak] {
            auto self = weak.lock();
            if (!self || self->m_closed) return;
            self->publishState();
            self->scheduleStateTick();
        });
    });
}

void ClientSession::publishState() {
    const Platform& p = m_services.platform;
    std::optional<RunningApp> front = p.workspace->frontmostApp();
    Point pointer = Displays(*p.displays).pointer();
    if (m_busy) return;

    std::optional<std::string> frontName;
    if (front) {
        frontName = front->localizedName;
        if (m_config.targetApp) {
            std::optional<int32_t> targetPid;
            if (auto bound = m_capturer ? m_capturer->bound() : std::nullopt) {
                targetPid = bound->pid;
            } else if (auto app = CaptureWindows::targetProcess(*m_config.targetApp, *p.workspace, *m_apps)) {
                targetPid = app->pid;
            }
            if (targetPid != front->pid) frontName.reset();
        }
    }

    ClientState state(m_held, frontName, pointer.x, pointer.y);
    ClientState compared = state.snappedToGrid(gridPoints);
    if (m_lastState == compared) return;
    m_lastState = compared;
    JSONValue data;
    try {
        data = JSONValue::from(state.withRoundedPointer());
    } catch (const std::exception&) {
        data = JSONValue::object();
    }
    sendWithConsent(EventType::clientState, data, true);
}

}  // namespace taluvar
