// The platform interfaces over the simulated desktop's state.
#include <algorithm>
#include <cmath>

#include "backends/sim/MemoryKeychain.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

using StatePtr = std::shared_ptr<SimDesktop::State>;

std::string pidText(int32_t pid) {
    return std::to_string(pid);
}

std::string targetText(const PostTarget& t) {
    return t.isSystem() ? "system" : "pid " + pidText(t.pid);
}

class SimInput final : public InputInjector {
  public:
    explicit SimInput(StatePtr s) : m_s(std::move(s)) {}
    bool canInject() const override {
        std::lock_guard lock(m_s->mutex);
        return m_s->failures.count("inject") == 0;
    }
    PlatformStatus inject(const InjectedEvent& event, const PostTarget& target) override {
        std::function<void(const MonitoredEvent&)> monitor;
        MonitoredEvent echo;
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("inject", targetText(target))) return *e;
            m_s->injected.emplace_back(event, target);
            if (event.kind == InjectedEvent::Kind::mouseMove ||
                event.kind == InjectedEvent::Kind::mouseDrag ||
                event.kind == InjectedEvent::Kind::mouseDown || event.kind == InjectedEvent::Kind::mouseUp) {
                if (target.isSystem()) m_s->pointer = event.point;
            }
            // Injected events reach a running monitor tagged as the agent's own.
            if (m_s->monitor && m_s->ownEventTag && target.isSystem()) {
                monitor = m_s->monitor;
                echo.userData = *m_s->ownEventTag;
                echo.button = event.button;
                switch (event.kind) {
                    case InjectedEvent::Kind::mouseMove:
                        echo.kind = MonitoredEvent::Kind::mouseMove;
                        break;
                    case InjectedEvent::Kind::mouseDrag:
                        echo.kind = MonitoredEvent::Kind::mouseDrag;
                        break;
                    case InjectedEvent::Kind::mouseDown:
                        echo.kind = MonitoredEvent::Kind::mouseDown;
                        break;
                    case InjectedEvent::Kind::mouseUp:
                        echo.kind = MonitoredEvent::Kind::mouseUp;
                        break;
                    case InjectedEvent::Kind::scroll:
                        echo.kind = MonitoredEvent::Kind::scroll;
                        break;
                    case InjectedEvent::Kind::keyDown:
                    case InjectedEvent::Kind::text:
                        echo.kind = MonitoredEvent::Kind::keyDown;
                        echo.keyCode = event.keyCode;
                        break;
                    case InjectedEvent::Kind::keyUp:
                        echo.kind = MonitoredEvent::Kind::keyUp;
                        echo.keyCode = event.keyCode;
                        break;
                }
            }
        }
        if (monitor) monitor(echo);
        return {};
    }

  private:
    StatePtr m_s;
};

class SimWindows final : public WindowList {
  public:
    explicit SimWindows(StatePtr s) : m_s(std::move(s)) {}
    PlatformResult<std::vector<WindowInfo>> onScreenWindows() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("windows.onScreen")) return *e;
        if (m_s->windowListError) return *m_s->windowListError;
        std::vector<WindowInfo> out;
        for (const auto& w : m_s->windows) {
            if (w.onScreen) out.push_back(w);
        }
        return out;
    }
    PlatformResult<std::vector<WindowInfo>> allWindows() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("windows.all")) return *e;
        if (m_s->windowListError) return *m_s->windowListError;
        return m_s->windows;
    }

  private:
    StatePtr m_s;
};

class SimDisplays final : public DisplaySource {
  public:
    explicit SimDisplays(StatePtr s) : m_s(std::move(s)) {}
    PlatformResult<std::vector<uint32_t>> activeDisplays() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("displays.active")) return *e;
        std::vector<uint32_t> ids;
        for (const auto& d : m_s->displays) ids.push_back(d.id);
        return ids;
    }
    PlatformResult<uint32_t> mainDisplay() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("displays.main")) return *e;
        return m_s->mainDisplay;
    }
    PlatformResult<Rect> bounds(uint32_t id) override {
        std::lock_guard lock(m_s->mutex);
        for (const auto& d : m_s->displays) {
            if (d.id == id) return d.bounds;
        }
        return PlatformError{"no display with id " + std::to_string(id)};
    }
    std::optional<DisplayMode> currentMode(uint32_t id) override {
        std::lock_guard lock(m_s->mutex);
        for (const auto& d : m_s->displays) {
            if (d.id == id) return d.mode;
        }
        return std::nullopt;
    }
    PlatformResult<Point> pointerLocation() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("pointer")) return *e;
        return m_s->pointer;
    }

  private:
    StatePtr m_s;
};

class SimProcesses final : public ProcessTable {
  public:
    explicit SimProcesses(StatePtr s) : m_s(std::move(s)) {}
    int32_t currentPid() const override {
        std::lock_guard lock(m_s->mutex);
        return m_s->currentPid;
    }
    std::optional<ProcessStartTime> startTime(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->processes.find(pid);
        if (it == m_s->processes.end()) return std::nullopt;
        return it->second;
    }
    bool isRunning(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        return m_s->processes.count(pid) > 0;
    }

  private:
    StatePtr m_s;
};

class SimAccessibility final : public AccessibilityTree {
  public:
    explicit SimAccessibility(StatePtr s) : m_s(std::move(s)) {}
    PlatformResult<AccessibleElementPtr> application(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->appElements.find(pid);
        if (it == m_s->appElements.end())
            return PlatformError{"process " + pidText(pid) + " has no accessibility tree"};
        return AccessibleElementPtr(it->second);
    }
    PlatformResult<AccessibleElementPtr> systemWide() override {
        std::lock_guard lock(m_s->mutex);
        return AccessibleElementPtr(m_s->systemWide);
    }
    bool isTrusted(bool prompt) override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("ax.trusted", prompt ? "prompt" : "");
        return m_s->axTrusted;
    }

  private:
    StatePtr m_s;
};

class SimWorkspace final : public Workspace {
  public:
    explicit SimWorkspace(StatePtr s) : m_s(std::move(s)) {}

    std::vector<RunningApp> runningApps() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->apps;
    }
    std::optional<RunningApp> runningApp(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        return find(pid);
    }
    std::optional<RunningApp> frontmostApp() override {
        std::lock_guard lock(m_s->mutex);
        if (!m_s->frontmost) return std::nullopt;
        return find(*m_s->frontmost);
    }
    WorkspaceObserver observeActivations(std::function<void(const RunningApp&)> onActivate) override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("observeActivations");
        if (!onActivate) return 0;
        const uint64_t id = m_s->nextObserver++;
        m_s->activationObservers[id] = std::move(onActivate);
        return id;
    }
    WorkspaceObserver observeLaunches(std::function<void(const RunningApp&)> onLaunch) override {
        std::lock_guard lock(m_s->mutex);
        if (!onLaunch) return 0;
        const uint64_t id = m_s->nextObserver++;
        m_s->launchObservers[id] = std::move(onLaunch);
        return id;
    }
    void removeObserver(WorkspaceObserver observer) override {
        std::lock_guard lock(m_s->mutex);
        m_s->activationObservers.erase(observer);
        m_s->launchObservers.erase(observer);
    }
    PlatformStatus activate(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("activate", pidText(pid))) return *e;
        if (!find(pid)) return PlatformError{"no running application with process id " + pidText(pid)};
        m_s->frontmost = pid;
        return {};
    }
    bool terminate(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        if (m_s->record("terminate", pidText(pid))) return false;
        return find(pid).has_value() && m_s->refusesTerminate.count(pid) == 0;
    }
    PlatformStatus openURL(const std::string& url) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("openURL", url)) return *e;
        return {};
    }
    PlatformStatus openFolder(const std::string& path) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("openFolder", path)) return *e;
        return {};
    }
    PlatformStatus openSettingsPane(const std::string& paneId) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("openSettingsPane", paneId)) return *e;
        return {};
    }
    void launch(const std::string& appPath, std::function<void(LaunchReport)> done) override {
        LaunchReport report;
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("launch", appPath)) {
                report.error = *e;
            } else if (auto it = m_s->launchReports.find(appPath); it != m_s->launchReports.end()) {
                report = it->second;
                if (report.app) {
                    m_s->processes[report.app->pid] = {};
                    m_s->apps.push_back(*report.app);
                }
            }
        }
        if (done) done(std::move(report));
    }
    std::vector<AppFolder> applicationFolders() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->folders;
    }
    PlatformResult<std::vector<InstalledAppEntry>> listFolder(const std::string& path) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("listFolder", path)) return *e;
        auto it = m_s->folderEntries.find(path);
        if (it == m_s->folderEntries.end()) return PlatformError{"cannot list folder " + path};
        return it->second;
    }
    std::optional<AppInfo> appInfo(const std::string& appPath) override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("appInfo", appPath);
        auto it = m_s->appInfos.find(appPath);
        if (it == m_s->appInfos.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> appPathForBundleId(const std::string& bundleId) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->bundleIds.find(bundleId);
        if (it == m_s->bundleIds.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> defaultHandler(const std::string& scheme) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->defaultHandlers.find(scheme);
        if (it == m_s->defaultHandlers.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> handlers(const std::string& scheme) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->handlers.find(scheme);
        if (it == m_s->handlers.end()) return {};
        return it->second;
    }
    std::optional<std::string> fileManagerBundleId() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->fileManagerBundleId;
    }
    std::optional<std::string> settingsBundleId() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->settingsBundleId;
    }
    std::string homeDirectory() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->home;
    }
    bool isDirectory(const std::string& path) override {
        std::lock_guard lock(m_s->mutex);
        return m_s->directories.count(path) > 0;
    }

  private:
    std::optional<RunningApp> find(int32_t pid) const {
        for (const auto& a : m_s->apps) {
            if (a.pid == pid) return a;
        }
        return std::nullopt;
    }
    StatePtr m_s;
};

class SimMonitor final : public InputMonitor {
  public:
    explicit SimMonitor(StatePtr s) : m_s(std::move(s)) {}
    PlatformStatus start(std::function<void(const MonitoredEvent&)> onEvent) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("monitor.start")) return *e;
        m_s->monitor = std::move(onEvent);
        return {};
    }
    bool setOnEventNow(std::function<void(const MonitoredEvent&)> onEvent) override {
        std::lock_guard lock(m_s->mutex);
        m_s->monitorNow = std::move(onEvent);
        return true;
    }
    void reenable() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("monitor.reenable");
    }
    void stop() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("monitor.stop");
        m_s->monitor = nullptr;
    }

  private:
    StatePtr m_s;
};

class SimLayouts final : public KeyboardLayoutSource {
  public:
    explicit SimLayouts(StatePtr s) : m_s(std::move(s)) {}
    std::optional<KeyLayoutData> currentLayout() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("layout.current");
        return m_s->layout;
    }
    std::optional<KeyLayoutData> currentAsciiCapableLayout() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("layout.ascii");
        return m_s->asciiLayout;
    }
    std::optional<uint16_t> keyCodeForScanCode(uint32_t scanCode) override {
        // The simulated desktop's scan codes are the portable codes.
        if (scanCode > 0xFFFF) return std::nullopt;
        return static_cast<uint16_t>(scanCode);
    }

  private:
    StatePtr m_s;
};

class SimStreamHandle final : public ScreenStream {
  public:
    SimStreamHandle(StatePtr s, std::shared_ptr<SimStream> stream)
        : m_s(std::move(s)), m_stream(std::move(stream)) {}
    void update(const StreamConfig& config, std::function<void(PlatformStatus)> done) override {
        PlatformStatus status;
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("stream.update")) {
                status = *e;
            } else {
                m_stream->config = config;
                m_s->lastConfig = config;
            }
        }
        if (done) done(status);
    }
    void stop() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("stream.stop");
        m_stream->running = false;
    }

  private:
    StatePtr m_s;
    std::shared_ptr<SimStream> m_stream;
};

class SimScreen final : public ScreenSource {
  public:
    explicit SimScreen(StatePtr s) : m_s(std::move(s)) {}
    bool hasPermission() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->screenPermission;
    }
    PlatformResult<ShareableContent> shareableContent() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("screen.content")) return *e;
        if (m_s->content) return *m_s->content;
        ShareableContent c;
        for (const auto& d : m_s->displays) c.displays.push_back({d.id, d.bounds});
        for (const auto& w : m_s->windows) {
            c.windows.push_back({w.number.value_or(0), w.ownerPid, w.onScreen, w.layer.value_or(0),
                                 w.bounds.value_or(Rect())});
        }
        for (const auto& a : m_s->apps) c.apps.push_back({a.pid, a.localizedName.value_or("")});
        return c;
    }
    PlatformResult<std::shared_ptr<ScreenStream>> startStream(
        const CaptureFilter& filter, const StreamConfig& config,
        std::function<void(const ScreenSample&)> onSample,
        std::function<void(const PlatformError&)> onStopped) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("stream.start")) return *e;
        auto stream = std::make_shared<SimStream>();
        stream->filter = filter;
        stream->config = config;
        stream->onSample = std::move(onSample);
        stream->onStopped = std::move(onStopped);
        m_s->streams.push_back(stream);
        m_s->lastConfig = config;
        return std::shared_ptr<ScreenStream>(std::make_shared<SimStreamHandle>(m_s, stream));
    }
    uint64_t hostTimeNow() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->hostTime;
    }

  private:
    StatePtr m_s;
};

// Not a real JPEG: a small deterministic record of what was encoded, so tests
// can tell frames apart and see the quality asked for.
class SimJpeg final : public JpegEncoder {
  public:
    explicit SimJpeg(StatePtr s) : m_s(std::move(s)) {}
    PlatformResult<std::vector<uint8_t>> encode(const uint8_t* bgra, int64_t width, int64_t height,
                                                int64_t bytesPerRow, double quality) override {
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("jpeg.encode", std::to_string(width) + "x" + std::to_string(height)))
                return *e;
        }
        if (bgra == nullptr || width < 1 || height < 1 || bytesPerRow < width * 4) {
            return PlatformError{"cannot encode an empty or malformed image"};
        }
        uint64_t hash = 1469598103934665603ull;
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width * 4; ++x) {
                hash = (hash ^ bgra[y * bytesPerRow + x]) * 1099511628211ull;
            }
        }
        std::vector<uint8_t> out = {0xFF, 0xD8};
        auto put = [&](uint64_t v) {
            for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put(static_cast<uint64_t>(width));
        put(static_cast<uint64_t>(height));
        put(static_cast<uint64_t>(quality * 1000));
        put(hash);
        out.push_back(0xFF);
        out.push_back(0xD9);
        return out;
    }

  private:
    StatePtr m_s;
};

// Plain bilinear filtering at pixel centres, as the real scaler does it.
class SimScaler final : public ImageScaler {
  public:
    explicit SimScaler(StatePtr s) : m_s(std::move(s)) {}
    PlatformStatus scale(const uint8_t* from, int64_t fromWidth, int64_t fromHeight, int64_t fromBytesPerRow,
                         uint8_t* to, int64_t toWidth, int64_t toHeight, int64_t toBytesPerRow) override {
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("image.scale",
                                     std::to_string(fromWidth) + "x" + std::to_string(fromHeight) + " to " +
                                         std::to_string(toWidth) + "x" + std::to_string(toHeight)))
                return *e;
        }
        if (from == nullptr || to == nullptr || fromWidth < 1 || fromHeight < 1 || toWidth < 1 ||
            toHeight < 1 || fromBytesPerRow < fromWidth * 4 || toBytesPerRow < toWidth * 4) {
            return PlatformError{"cannot scale an empty or malformed image"};
        }
        struct Tap {
            int64_t i0, i1;
            double w1;
        };
        auto taps = [](int64_t fromLength, int64_t toLength) {
            std::vector<Tap> out(static_cast<size_t>(toLength));
            double ratio = static_cast<double>(fromLength) / static_cast<double>(toLength);
            for (int64_t i = 0; i < toLength; ++i) {
                double pos = std::clamp((static_cast<double>(i) + 0.5) * ratio - 0.5, 0.0,
                                        static_cast<double>(fromLength - 1));
                auto i0 = static_cast<int64_t>(pos);
                out[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, fromLength - 1),
                                               pos - static_cast<double>(i0)};
            }
            return out;
        };
        auto cols = taps(fromWidth, toWidth), rows = taps(fromHeight, toHeight);
        for (int64_t y = 0; y < toHeight; ++y) {
            const Tap& r = rows[static_cast<size_t>(y)];
            const uint8_t* top = from + r.i0 * fromBytesPerRow;
            const uint8_t* bottom = from + r.i1 * fromBytesPerRow;
            uint8_t* out = to + y * toBytesPerRow;
            for (int64_t x = 0; x < toWidth; ++x) {
                const Tap& c = cols[static_cast<size_t>(x)];
                for (int64_t k = 0; k < 3; ++k) {
                    double t = top[c.i0 * 4 + k] * (1 - c.w1) + top[c.i1 * 4 + k] * c.w1;
                    double b = bottom[c.i0 * 4 + k] * (1 - c.w1) + bottom[c.i1 * 4 + k] * c.w1;
                    out[x * 4 + k] = static_cast<uint8_t>(std::lround(t * (1 - r.w1) + b * r.w1));
                }
                out[x * 4 + 3] = 0xFF;
            }
        }
        return {};
    }

  private:
    StatePtr m_s;
};

class SimAudioIn final : public AudioInput {
  public:
    explicit SimAudioIn(StatePtr s) : m_s(std::move(s)) {}
    MicrophonePermission permission() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->micPermission;
    }
    PlatformStatus start(int64_t framesPerBuffer,
                         std::function<void(const AudioInputBuffer&)> onBuffer) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("audioIn.start", std::to_string(framesPerBuffer))) return *e;
        m_s->mic = std::move(onBuffer);
        return {};
    }
    void stop() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("audioIn.stop");
        m_s->mic = nullptr;
    }

  private:
    StatePtr m_s;
};

class SimAudioOut final : public AudioOutput {
  public:
    explicit SimAudioOut(StatePtr s) : m_s(std::move(s)) {}
    PlatformStatus start() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("audioOut.start")) return *e;
        m_s->speakerStarted = true;
        return {};
    }
    void schedule(std::vector<float> samples) override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("audioOut.schedule", std::to_string(samples.size()));
        m_s->scheduled.push_back(std::move(samples));
    }
    void flush() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("audioOut.flush");
        m_s->scheduled.clear();
    }
    void stop() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("audioOut.stop");
        m_s->speakerStarted = false;
    }

  private:
    StatePtr m_s;
};

class SimTask final : public RecognitionTask {
  public:
    SimTask(StatePtr s, std::shared_ptr<SimRecognitionTask> t) : m_s(std::move(s)), m_t(std::move(t)) {}
    void append(const std::vector<int16_t>& samples) override {
        std::lock_guard lock(m_s->mutex);
        m_t->samples.insert(m_t->samples.end(), samples.begin(), samples.end());
    }
    void endAudio() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("speech.endAudio");
        m_t->ended = true;
    }
    void cancel() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("speech.cancel");
        m_t->cancelled = true;
    }

  private:
    StatePtr m_s;
    std::shared_ptr<SimRecognitionTask> m_t;
};

class SimRecognizer final : public SpeechRecognizer {
  public:
    SimRecognizer(StatePtr s, SimRecognizerSpec spec) : m_s(std::move(s)), m_spec(std::move(spec)) {}
    std::string localeId() const override { return m_spec.localeId; }
    bool supportsOnDevice() const override { return m_spec.onDevice; }
    bool isAvailable() const override { return m_spec.available; }
    std::shared_ptr<RecognitionTask> start(
        bool onDeviceOnly,
        std::function<void(std::optional<RecognitionResult>, std::optional<PlatformError>)> handler)
        override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("speech.start", m_spec.localeId);
        auto t = std::make_shared<SimRecognitionTask>();
        t->onDeviceOnly = onDeviceOnly;
        t->handler = std::move(handler);
        m_s->lastTask = t;
        return std::make_shared<SimTask>(m_s, t);
    }

  private:
    StatePtr m_s;
    SimRecognizerSpec m_spec;
};

class SimSpeech final : public SpeechService {
  public:
    explicit SimSpeech(StatePtr s) : m_s(std::move(s)) {}
    std::vector<SpeechLocale> supportedLocales() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->speechLocales;
    }
    std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeId) override {
        std::lock_guard lock(m_s->mutex);
        for (const auto& r : m_s->recognizers) {
            if (r.localeId == localeId) return std::make_shared<SimRecognizer>(m_s, r);
        }
        return nullptr;
    }
    std::shared_ptr<SpeechRecognizer> defaultRecognizer() override {
        std::optional<std::string> id;
        {
            std::lock_guard lock(m_s->mutex);
            id = m_s->defaultLocale;
        }
        return id ? recognizer(*id) : nullptr;
    }
    std::vector<std::string> preferredLanguages() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->preferredLanguages;
    }
    SpeechAuthorization authorization() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->speechAuth;
    }
    void requestAuthorization(std::function<void(SpeechAuthorization)> done) override {
        SpeechAuthorization a;
        {
            std::lock_guard lock(m_s->mutex);
            m_s->record("speech.requestAuthorization");
            a = m_s->speechAuth;
        }
        if (done) done(a);
    }

  private:
    StatePtr m_s;
};

// Answers from the desktop's permission settings, recording each question.
class SimPermissions final : public PermissionProbe {
  public:
    explicit SimPermissions(StatePtr s) : m_s(std::move(s)) {}
    bool screenRecording() override {
        return ask("permissions.screen", [&] { return m_s->screenPermission; });
    }
    bool accessibility() override {
        return ask("permissions.accessibility", [&] { return m_s->axTrusted; });
    }
    bool microphone() override {
        return ask("permissions.microphone",
                   [&] { return m_s->micPermission == MicrophonePermission::authorized; });
    }
    bool inputMonitoring() override {
        return ask("permissions.inputMonitoring", [&] { return m_s->inputMonitoringPermission; });
    }

  private:
    template <class F>
    bool ask(const char* call, F answer) {
        std::lock_guard lock(m_s->mutex);
        m_s->record(call);
        return answer();
    }

  private:
    StatePtr m_s;
};

class SimOverlaySurfaces final : public OverlaySurfaces {
  public:
    explicit SimOverlaySurfaces(StatePtr s) : m_s(std::move(s)) {}
    PlatformStatus setInputArea(int64_t window, const std::vector<Rect>& area) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("overlay.setInputArea", std::to_string(window))) return *e;
        m_s->inputAreas[window] = area;
        return {};
    }
    PlatformStatus setShownArea(int64_t window, const std::optional<std::vector<Rect>>& area) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("overlay.setShownArea", std::to_string(window))) return *e;
        m_s->shownAreas[window] = area;
        return {};
    }
    PlatformResult<bool> compositorRunning() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->failures.find("overlay.compositorRunning"); e != m_s->failures.end())
            return e->second;
        return m_s->compositor;
    }
    PlatformStatus takeKeyboard(int64_t window) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("overlay.takeKeyboard", std::to_string(window))) return *e;
        if (m_s->keyboard != window) m_s->keyboardBefore = m_s->keyboard;
        m_s->keyboard = window;
        return {};
    }
    PlatformStatus returnKeyboard(int64_t window) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("overlay.returnKeyboard", std::to_string(window))) return *e;
        if (m_s->keyboard == window) m_s->keyboard = m_s->keyboardBefore;
        m_s->keyboardBefore.reset();
        return {};
    }

  private:
    StatePtr m_s;
};

class SimPreferences final : public DesktopPreferences {
  public:
    explicit SimPreferences(StatePtr s) : m_s(std::move(s)) {}
    bool reduceMotion() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->reduceMotion;
    }
    bool increaseContrast() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->increaseContrast;
    }

  private:
    StatePtr m_s;
};

}  // namespace

void SimDesktop::setCompositor(bool running) {
    std::lock_guard lock(m_state->mutex);
    m_state->compositor = running;
}

std::optional<std::vector<Rect>> SimDesktop::inputArea(int64_t window) const {
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->inputAreas.find(window);
    if (it == m_state->inputAreas.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<Rect>> SimDesktop::shownArea(int64_t window) const {
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->shownAreas.find(window);
    if (it == m_state->shownAreas.end()) return std::nullopt;
    return it->second;
}

std::optional<int64_t> SimDesktop::keyboardWindow() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->keyboard;
}

void SimDesktop::setKeyboardWindow(std::optional<int64_t> window) {
    std::lock_guard lock(m_state->mutex);
    m_state->keyboard = window;
}

void SimDesktop::setPreferences(bool reduceMotion, bool increaseContrast) {
    std::lock_guard lock(m_state->mutex);
    m_state->reduceMotion = reduceMotion;
    m_state->increaseContrast = increaseContrast;
}

Platform SimDesktop::platform() {
    Platform p;
    p.name = "sim";
    p.input = std::make_shared<SimInput>(m_state);
    p.windows = std::make_shared<SimWindows>(m_state);
    p.displays = std::make_shared<SimDisplays>(m_state);
    p.processes = std::make_shared<SimProcesses>(m_state);
    p.accessibility = std::make_shared<SimAccessibility>(m_state);
    p.workspace = std::make_shared<SimWorkspace>(m_state);
    p.inputMonitor = std::make_shared<SimMonitor>(m_state);
    p.hotKeys = m_state->hotKeys;
    p.keyboardLayouts = std::make_shared<SimLayouts>(m_state);
    p.keyboardLayout = std::make_shared<KeyboardLayout>(p.keyboardLayouts);
    p.screen = std::make_shared<SimScreen>(m_state);
    p.scaler = std::make_shared<SimScaler>(m_state);
    p.jpeg = std::make_shared<SimJpeg>(m_state);
    p.audioIn = std::make_shared<SimAudioIn>(m_state);
    p.audioOut = std::make_shared<SimAudioOut>(m_state);
    p.speech = std::make_shared<SimSpeech>(m_state);
    p.keychain = std::make_shared<MemoryKeychain>();
    p.permissions = std::make_shared<SimPermissions>(m_state);
    p.overlaySurfaces = std::make_shared<SimOverlaySurfaces>(m_state);
    p.preferences = std::make_shared<SimPreferences>(m_state);
    return p;
}

// Portable key codes follow the US-position codes of the key tables.
KeyLayoutData usLayout() {
    KeyLayoutData d{"us", std::vector<std::u16string>(128)};
    auto& k = *d.keys;
    const std::pair<int, char16_t> keys[] = {
        {0, u'a'},     {1, u's'},   {2, u'd'},     {3, u'f'},   {4, u'h'},  {5, u'g'},   {6, u'z'},
        {7, u'x'},     {8, u'c'},   {9, u'v'},     {11, u'b'},  {12, u'q'}, {13, u'w'},  {14, u'e'},
        {15, u'r'},    {16, u'y'},  {17, u't'},    {18, u'1'},  {19, u'2'}, {20, u'3'},  {21, u'4'},
        {22, u'6'},    {23, u'5'},  {24, u'='},    {25, u'9'},  {26, u'7'}, {27, u'-'},  {28, u'8'},
        {29, u'0'},    {30, u']'},  {31, u'o'},    {32, u'u'},  {33, u'['}, {34, u'i'},  {35, u'p'},
        {36, u'\r'},   {37, u'l'},  {38, u'j'},    {39, u'\''}, {40, u'k'}, {41, u';'},  {42, u'\\'},
        {43, u','},    {44, u'/'},  {45, u'n'},    {46, u'm'},  {47, u'.'}, {48, u'\t'}, {49, u' '},
        {50, u'`'},    {51, u'\b'}, {53, u'\x1b'}, {65, u'.'},  {67, u'*'}, {69, u'+'},  {75, u'/'},
        {76, u'\x03'}, {78, u'-'},  {81, u'='},    {82, u'0'},  {83, u'1'}, {84, u'2'},  {85, u'3'},
        {86, u'4'},    {87, u'5'},  {88, u'6'},    {89, u'7'},  {91, u'8'}, {92, u'9'},
    };
    for (auto [code, ch] : keys) k[static_cast<size_t>(code)] = std::u16string(1, ch);
    return d;
}

KeyLayoutData frenchLayout() {
    KeyLayoutData d = usLayout();
    d.id = "fr";
    auto& k = *d.keys;
    const std::pair<int, char16_t> keys[] = {
        {0, u'q'},  {12, u'a'}, {13, u'z'}, {6, u'w'},  {46, u','}, {41, u'm'},  {43, u';'},
        {47, u':'}, {44, u'='}, {18, u'&'}, {19, u'é'}, {20, u'"'}, {21, u'\''}, {23, u'('},
        {22, u'§'}, {26, u'è'}, {28, u'!'}, {25, u'ç'}, {29, u'à'}, {27, u')'},  {24, u'-'},
        {33, u'^'}, {30, u'$'}, {39, u'ù'}, {42, u'`'}, {50, u'<'},
    };
    for (auto [code, ch] : keys) k[static_cast<size_t>(code)] = std::u16string(1, ch);
    return d;
}

}  // namespace taluvar::sim
