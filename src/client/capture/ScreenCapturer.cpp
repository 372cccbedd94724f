#include "client/capture/ScreenCapturer.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "client/capture/CaptureWindows.h"
#include "client/capture/Displays.h"
#include "client/platform/OwnWindows.h"
#include "core/safety/CaptureSource.h"
#include "core/wire/Mapping.h"

namespace taluvar {

namespace {

const CaptureError stoppedError{3, "capture stopped"};
// From a sample handed to the capture queue to its gate, with time to spare.
constexpr std::chrono::microseconds gateFollows{500};
const std::string targetExitedText = "capture stopped: the target app exited";

using PixelRect = std::array<int64_t, 4>;

void blackOut(uint8_t* to, int64_t bpr, const PixelRect& r) {
    for (int64_t y = r[1]; y < r[1] + r[3]; ++y)
        std::memset(to + y * bpr + r[0] * 4, 0, static_cast<size_t>(r[2] * 4));
}

// Pixel rectangles of a window rectangle in the frame, clipped to it.
std::vector<PixelRect> pixels(const Rect& r, const Mapping& mapping) {
    return CaptureSource::maskRects({r}, mapping);
}

}  // namespace

std::shared_ptr<ScreenCapturer> ScreenCapturer::make(Services services, CaptureOptions options,
                                                     std::shared_ptr<const SessionClock> clock,
                                                     std::function<void(const CapturedFrame&)> onFrame) {
    if (!services.sleep) services.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    if (!services.queue) services.queue = std::make_shared<SerialQueue>("taluvar.capture");
    if (!services.windowQueue)
        services.windowQueue = std::make_shared<SerialQueue>("taluvar.capture.windows");
    if (options.displayID == 0) {
        auto main = services.displays->mainDisplay();
        if (main.ok()) options.displayID = main.value();
    }
    return std::shared_ptr<ScreenCapturer>(
        new ScreenCapturer(std::move(services), std::move(options), std::move(clock), std::move(onFrame)));
}

ScreenCapturer::ScreenCapturer(Services services, CaptureOptions options,
                               std::shared_ptr<const SessionClock> clock,
                               std::function<void(const CapturedFrame&)> onFrame)
    : m_services(std::move(services)),
      m_options(std::move(options)),
      m_clock(std::move(clock)),
      m_onFrame(std::move(onFrame)) {
    m_display = m_fullDisplay = geometry(m_options.displayID);
    m_ownPid = m_services.processes->currentPid();
}

ScreenCapturer::~ScreenCapturer() {
    std::shared_ptr<ScreenStream> stream;
    {
        std::lock_guard lock(m_stopLock);
        stream = std::move(m_stream);
    }
    if (stream) stream->stop();
    stream.reset();
    // The last owner can be a sample job on the capture queue itself; a queue
    // cannot join its own thread, so another thread lets go of it.
    if (m_services.queue && m_services.queue->isCurrent())
        std::thread([queue = std::move(m_services.queue)]() mutable { queue.reset(); }).detach();
}

std::optional<ProcessIdentity> ScreenCapturer::bound() const {
    std::lock_guard lock(m_stopLock);
    return m_bound;
}

bool ScreenCapturer::stopped() const {
    std::lock_guard lock(m_stopLock);
    return m_stopped;
}

DisplayGeometry ScreenCapturer::geometry(uint32_t displayId) const {
    return Displays(*m_services.displays).geometry(displayId);
}

std::optional<ProcessIdentity> ScreenCapturer::identityOf(int32_t pid) const {
    return ProcessIdentity::of(pid, *m_services.processes);
}

StreamConfig ScreenCapturer::configuration(const DisplayGeometry& region) const {
    StreamConfig c;
    PixelSize size = Mapping::frameSize(region.widthPt, region.heightPt, region.scale, m_options.maxEdge);
    c.width = size.width;
    c.height = size.height;
    if (region != m_fullDisplay) {
        c.sourceRect =
            Rect(region.x - m_fullDisplay.x, region.y - m_fullDisplay.y, region.widthPt, region.heightPt);
    }
    // Rates that round below one frame a second, or are not numbers, ask for one.
    double fps = std::round(m_options.maxFPS);
    if (!(fps >= 1)) fps = 1;
    fps = std::min(fps, 1000.0);
    c.minFrameIntervalSeconds = 1 / fps;
    c.showsCursor = true;
    c.queueDepth = queueDepth;
    return c;
}

void ScreenCapturer::log(const std::string& line) const {
    if (onLog) onLog(line);
}

CaptureError ScreenCapturer::platformFailure(const PlatformError& error) const {
    return {std::nullopt, error.message,
            hasPermission() ? CaptureError::Kind::failed : CaptureError::Kind::denied};
}

std::optional<CaptureError> ScreenCapturer::start() {
    auto content = m_services.screen->shareableContent();
    if (!content.ok()) return platformFailure(content.error());

    std::optional<ShareableApp> capturable;
    if (m_options.targetApp) {
        double deadline = m_clock->now() + m_options.targetWait;
        while (true) {
            auto app =
                CaptureWindows::targetProcess(*m_options.targetApp, *m_services.workspace, *m_services.apps);
            if (app) capturable = CaptureWindows::capturableApp(app->pid, content.value());
            if (capturable || m_clock->now() >= deadline) break;
            m_services.sleep(targetPoll);
            if (stopped()) return stoppedError;
            content = m_services.screen->shareableContent();
            if (!content.ok()) return platformFailure(content.error());
        }
    }
    if (stopped()) return stoppedError;
    if (m_options.targetApp && !capturable) {
        return CaptureError{2, "target app '" + *m_options.targetApp +
                                   "' has no capturable window; not capturing anything else"};
    }

    const ShareableContent& c = content.value();
    uint32_t displayId = m_options.displayID;
    if (capturable) {
        for (const auto& w : c.windows) {
            if (w.ownerPid != capturable->pid || !w.onScreen || w.layer != 0) continue;
            Point mid{w.frame.midX(), w.frame.midY()};
            for (const auto& d : c.displays) {
                if (d.frame.contains(mid)) {
                    displayId = d.id;
                    break;
                }
            }
            break;
        }
    }
    const ShareableDisplay* chosen = nullptr;
    for (const auto& d : c.displays) {
        if (d.id == displayId) {
            chosen = &d;
            break;
        }
    }
    if (chosen == nullptr && !c.displays.empty()) chosen = &c.displays.front();
    if (chosen == nullptr) return CaptureError{1, "no display to capture"};
    m_fullDisplay = m_display = geometry(chosen->id);

    CaptureFilter filter;
    filter.displayId = chosen->id;
    if (capturable) {
        auto identity = identityOf(capturable->pid);
        if (!identity) return stoppedError;
        {
            std::lock_guard lock(m_stopLock);
            m_bound = identity;
        }
        filter.onlyPid = capturable->pid;
        if (m_options.cropToTarget) {
            m_targetPID = capturable->pid;
            auto region = CaptureSource::cropRegion(
                CaptureWindows::windowBounds(capturable->pid, *m_services.windows), m_fullDisplay, regionPad);
            if (region) m_display = *region;
            log("capture region " +
                CaptureWindows::describe(
                    Rect(m_display.x, m_display.y, m_display.widthPt, m_display.heightPt)) +
                "; windows: " + CaptureWindows::regionWindows(capturable->pid, *m_services.windows));
        }
    } else if (!m_options.includeOwnWindows) {
        filter.excludedPids.push_back(m_ownPid);
    }

    if (stopped()) return stoppedError;
    // Set before the first sample can reach the queue.
    m_lastRegionCheck = m_clock->now();
    std::weak_ptr<ScreenCapturer> weak = weak_from_this();
    // The stream's thread holds neither the capturer nor its queue, so neither
    // is ever released there.
    std::weak_ptr<SerialQueue> weakQueue = m_services.queue;
    auto stream = m_services.screen->startStream(
        filter, configuration(m_display),
        [weak, weakQueue, inFlight = m_inFlight, bands = m_services.bands](const ScreenSample& sample) {
            auto queue = weakQueue.lock();
            if (!queue) return;
            // Like the stream's queue depth: a capturer that falls behind drops samples
            // rather than piling them up.
            if (inFlight->fetch_add(1) >= queueDepth) {
                --*inFlight;
                return;
            }
            queue->async([weak, inFlight, sample] {
                if (auto me = weak.lock()) me->handle(sample);
                --*inFlight;
            });
            // The gate's helpers wake while the queue does, not after it.
            if (bands) bands->expect(gateFollows);
        },
        [weak](const PlatformError& error) {
            auto self = weak.lock();
            if (self && self->onError)
                self->onError({CaptureTrouble::Kind::streamFailed, "capture stopped: " + error.message});
        });
    if (!stream.ok()) return platformFailure(stream.error());
    bool stopArrived = false;
    {
        std::lock_guard lock(m_stopLock);
        m_stream = stream.value();
        stopArrived = m_stopped;
    }
    // A stop while the stream was starting: stop the stream just started.
    if (stopArrived) stop();
    return std::nullopt;
}

void ScreenCapturer::stop() {
    std::shared_ptr<ScreenStream> stream;
    {
        std::lock_guard lock(m_stopLock);
        m_stopped = true;
        stream = std::move(m_stream);
        m_stream.reset();
    }
    if (stream) stream->stop();
}

std::optional<DisplayGeometry> ScreenCapturer::sampleArea(const ScreenSample& sample) const {
    if (m_regionPending) return std::nullopt;
    if (sample.displayTime && *sample.displayTime < m_regionSince) return std::nullopt;
    PixelSize size =
        Mapping::frameSize(m_display.widthPt, m_display.heightPt, m_display.scale, m_options.maxEdge);
    if (sample.width != size.width || sample.height != size.height) return std::nullopt;
    return m_display;
}

void ScreenCapturer::handle(const ScreenSample& sample) {
    if (!sample.pixels) return;
    reached(CaptureStage::dequeued);
    refreshRegionIfDue();
    auto area = sampleArea(sample);
    if (!area) return;
    const int64_t w = sample.width, h = sample.height;
    const PixelSize image = sample.imageSize();
    const bool usable = image.width >= 1 && image.height >= 1 && sample.bytesPerRow >= image.width * 4 &&
                        static_cast<int64_t>(sample.pixelBytes) >= sample.bytesPerRow * image.height;
    const bool heartbeatDue = m_clock->now() - m_lastSent >= m_options.heartbeat;
    const Mapping mapping(std::max<int64_t>(w, 1), std::max<int64_t>(h, 1), *area);
    using Status = ScreenSample::Status;
    if (sample.status == Status::idle) {
        if (!usable || !heartbeatDue) return;
        if (auto seen = visible(mapping, readWindows())) emit(sample, {}, *area, *seen, false);
        return;
    }
    if (sample.status && *sample.status != Status::complete) return;
    ++m_framesSeen;
    if (!usable) return;
    // The window list takes round trips to the window system: it is read
    // while the gate looks and the frame is scaled, before it is known whether
    // anything changed or whether the change is under a mask.
    auto windows = readWindows();
    auto grid = FrameGate::grid(sample.pixels.get(), image.width, image.height, sample.bytesPerRow,
                                m_services.bands.get());
    const bool moved = m_rawGate.compare(grid, w, h).has_value();
    reached(CaptureStage::gated);
    if (!moved && !heartbeatDue) {
        // Nothing moved on screen, so neither did the windows that mask it.
        m_rawGate.keep(grid);
        FrameGate::hide(grid, m_hidden, w, h);
        m_gate.keep(std::move(grid));
        return;
    }
    const bool scaled = scaleIntoFrame(sample);
    reached(CaptureStage::scaled);
    auto seen = visible(mapping, std::move(windows));
    // Nothing kept: the next sample is compared with the last one looked at.
    if (!seen) return;
    m_rawGate.keep(grid);
    // The gate sees what the brain would: a change under a mask is no change.
    FrameGate::hide(grid, seen->hidden, w, h);
    auto changed = m_gate.feed(std::move(grid), w, h);
    m_hidden = seen->hidden;
    if (changed) {
        emit(sample, {changed->begin(), changed->end()}, *area, *seen, scaled);
    } else if (heartbeatDue) {
        emit(sample, {}, *area, *seen, scaled);
    }
}

void ScreenCapturer::refreshRegionIfDue() {
    std::shared_ptr<ScreenStream> stream;
    {
        std::lock_guard lock(m_stopLock);
        stream = m_stream;
    }
    if (!m_targetPID || !stream || m_regionPending) return;
    if (m_clock->now() - m_lastRegionCheck < 1) return;
    m_lastRegionCheck = m_clock->now();
    if (onLog) {
        std::string text = CaptureWindows::regionWindows(*m_targetPID, *m_services.windows);
        if (text != m_lastWindowsLogged) {
            m_lastWindowsLogged = text;
            log("capture windows: " + text);
        }
    }
    auto region = CaptureSource::cropRegion(CaptureWindows::windowBounds(*m_targetPID, *m_services.windows),
                                            m_fullDisplay, regionPad);
    if (!region || *region == m_display) return;
    auto describe = [](const DisplayGeometry& g) {
        return CaptureWindows::describe(Rect(g.x, g.y, g.widthPt, g.heightPt));
    };
    log("capture region " + describe(m_display) + " -> " + describe(*region));
    m_regionPending = true;
    std::weak_ptr<ScreenCapturer> weak = weak_from_this();
    DisplayGeometry next = *region;
    stream->update(configuration(next), [weak, next](PlatformStatus status) {
        auto self = weak.lock();
        if (!self) return;
        uint64_t since = self->m_services.screen->hostTimeNow();
        self->m_services.queue->async([weak, next, since, ok = status.ok()] {
            auto me = weak.lock();
            if (!me) return;
            if (ok) {
                me->m_display = next;
                me->m_regionSince = since;
                me->m_gate.reset();
                me->m_rawGate.reset();
            }
            me->m_regionPending = false;
        });
    });
}

void ScreenCapturer::targetExited() {
    stop();
    if (onError) onError({CaptureTrouble::Kind::targetExited, targetExitedText});
}

std::optional<std::future<ScreenCapturer::WindowsResult>> ScreenCapturer::readWindows() {
    if (!m_options.targetApp && m_options.includeOwnWindows) return std::nullopt;
    auto promise = std::make_shared<std::promise<WindowsResult>>();
    auto future = promise->get_future();
    m_services.windowQueue->async([windows = m_services.windows, promise, onStage = onStage] {
        try {
            if (onStage) onStage(CaptureStage::windowsAsked);
            auto list = windows->onScreenWindows();
            if (onStage) onStage(CaptureStage::windowsListed);
            promise->set_value(std::move(list));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future;
}

std::optional<ScreenCapturer::Visible> ScreenCapturer::visible(
    const Mapping& mapping, std::optional<std::future<WindowsResult>> windows) {
    const int64_t w = mapping.shotW, h = mapping.shotH;
    auto read = [this, &windows]() -> WindowsResult {
        if (!windows) return PlatformError{"the window list was not read"};
        try {
            auto list = windows->get();
            reached(CaptureStage::windowsIn);
            return list;
        } catch (const std::exception& e) {
            return PlatformError{std::string("cannot read the window list: ") + e.what()};
        }
    };
    if (m_options.targetApp) {
        if (!m_bound) return std::nullopt;
        if (!ProcessIdentity::stillBound(*m_bound, identityOf(m_bound->pid))) {
            targetExited();
            return std::nullopt;
        }
        auto list = read();
        if (!list.ok()) return std::nullopt;
        const auto& all = list.value();
        auto isTarget = [&](const WindowInfo& win) {
            return win.ownerPid == m_bound->pid && win.layer == 0 && win.bounds.has_value();
        };
        std::vector<Rect> targets;
        for (const auto& win : all) {
            if (isTarget(win)) targets.push_back(*win.bounds);
        }
        auto rects = CaptureSource::maskRects(targets, mapping);
        if (rects.empty()) return std::nullopt;
        // Black, then each target window from the back-most forward, less the
        // other windows in front of it.
        FrameMask mask(false);
        for (size_t i = all.size(); i-- > 0;) {
            if (!isTarget(all[i])) continue;
            for (const auto& r : pixels(*all[i].bounds, mapping)) mask.show(r);
            for (size_t j = 0; j < i; ++j) {
                if (isTarget(all[j]) || !all[j].bounds) continue;
                auto cover = all[j].bounds->intersection(*all[i].bounds);
                if (!cover) continue;
                for (const auto& r : pixels(*cover, mapping)) mask.hide(r);
            }
        }
        return Visible{mask.hidden(w, h), static_cast<int64_t>(rects.size())};
    }
    if (m_options.includeOwnWindows) return Visible{};
    // X11 cannot leave our windows out of the image, so they are painted black.
    auto list = read();
    if (!list.ok()) return std::nullopt;  // without the list our windows cannot be found
    OwnWindows::Snapshot registered =
        m_services.ownWindows ? m_services.ownWindows->snapshot() : OwnWindows::Snapshot{};
    FrameMask mask(true);
    for (const auto& win : list.value()) {
        bool ours =
            win.ownerPid == m_ownPid || (win.number && registered.clickThrough.count(*win.number) > 0);
        if (!ours || !win.bounds) continue;
        // An overlay panel covers its display but shows only what it draws:
        // masking the whole window would black out the screen.
        if (win.number && registered.overlays.count(*win.number) > 0) continue;
        for (const auto& r : pixels(*win.bounds, mapping)) mask.hide(r);
    }
    // What the overlay draws, whether or not the window list shows its panels.
    for (const Rect& drawn : registered.drawn) {
        for (const auto& r : pixels(drawn, mapping)) mask.hide(r);
    }
    return Visible{mask.hidden(w, h), std::nullopt};
}

bool ScreenCapturer::scaleIntoFrame(const ScreenSample& sample) {
    const int64_t w = sample.width, h = sample.height;
    const PixelSize image = sample.imageSize();
    if ((image.width == w && image.height == h) || !m_services.scaler) return false;
    m_frame.resize(static_cast<size_t>(w * h * 4));
    return m_services.scaler
        ->scale(sample.pixels.get(), image.width, image.height, sample.bytesPerRow, m_frame.data(), w, h,
                w * 4)
        .ok();
}

void ScreenCapturer::emit(const ScreenSample& sample, std::vector<int64_t> changed,
                          const DisplayGeometry& area, const Visible& seen, bool scaled) {
    if (stopped()) return;
    const int64_t w = sample.width;
    const int64_t h = sample.height;
    const PixelSize image = sample.imageSize();
    const uint8_t* bytes = sample.pixels.get();
    int64_t bpr = sample.bytesPerRow;
    if (image.width != w || image.height != h || !seen.hidden.empty()) {
        // The frame's one copy: the image at the stream's size, masked in place.
        if (image.width == w && image.height == h) {
            m_frame.resize(static_cast<size_t>(w * h * 4));
            for (int64_t y = 0; y < h; ++y)
                std::memcpy(m_frame.data() + y * w * 4, bytes + y * bpr, static_cast<size_t>(w * 4));
        } else if (!scaled && !scaleIntoFrame(sample)) {
            return;
        }
        for (const auto& r : seen.hidden) blackOut(m_frame.data(), w * 4, r);
        bytes = m_frame.data();
        bpr = w * 4;
    }
    reached(CaptureStage::masked);

    auto jpeg = m_services.jpeg->encode(bytes, w, h, bpr, m_options.jpegQuality);
    if (!jpeg.ok()) return;
    reached(CaptureStage::encoded);
    if (m_options.targetApp && !ProcessIdentity::stillBound(*m_bound, identityOf(m_bound->pid))) {
        return targetExited();
    }

    CapturedFrame frame;
    {
        std::lock_guard lock(m_stopLock);
        if (m_stopped) return;
        ++m_seq;  // wraps from 4294967295 to 0
        m_lastSent = m_clock->now();
    }
    ++m_framesSent;
    frame.jpeg = std::move(jpeg).value();
    frame.seq = m_seq;
    frame.ts = m_lastSent;
    frame.width = w;
    frame.height = h;
    frame.display = area;
    frame.changedRect = std::move(changed);
    frame.cropped = area != m_fullDisplay;
    frame.windows = seen.windows;
    m_onFrame(frame);
}

}  // namespace taluvar
