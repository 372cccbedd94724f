// A platform that cannot start answers every call with the reason why.
#include "client/platform/Platform.h"
#include "core/system/Log.h"

namespace taluvar {

namespace {

struct Reason {
    PlatformError error;
};

class NoInput final : public InputInjector, Reason {
  public:
    explicit NoInput(PlatformError e) : Reason{std::move(e)} {}
    bool canInject() const override { return false; }
    PlatformStatus inject(const InjectedEvent&, const PostTarget&) override { return error; }
};

class NoWindows final : public WindowList, Reason {
  public:
    explicit NoWindows(PlatformError e) : Reason{std::move(e)} {}
    PlatformResult<std::vector<WindowInfo>> onScreenWindows() override { return error; }
    PlatformResult<std::vector<WindowInfo>> allWindows() override { return error; }
};

class NoDisplays final : public DisplaySource, Reason {
  public:
    explicit NoDisplays(PlatformError e) : Reason{std::move(e)} {}
    PlatformResult<std::vector<uint32_t>> activeDisplays() override { return error; }
    PlatformResult<uint32_t> mainDisplay() override { return error; }
    PlatformResult<Rect> bounds(uint32_t) override { return error; }
    std::optional<DisplayMode> currentMode(uint32_t) override { return std::nullopt; }
    PlatformResult<Point> pointerLocation() override { return error; }
};

class NoProcesses final : public ProcessTable, Reason {
  public:
    explicit NoProcesses(PlatformError e) : Reason{std::move(e)} {}
    int32_t currentPid() const override { return 0; }
    std::optional<ProcessStartTime> startTime(int32_t) override { return std::nullopt; }
    bool isRunning(int32_t) override { return false; }
};

class NoAccessibility final : public AccessibilityTree, Reason {
  public:
    explicit NoAccessibility(PlatformError e) : Reason{std::move(e)} {}
    PlatformResult<AccessibleElementPtr> application(int32_t) override { return error; }
    PlatformResult<AccessibleElementPtr> systemWide() override { return error; }
    bool isTrusted(bool) override { return false; }
};

class NoWorkspace final : public Workspace, Reason {
  public:
    explicit NoWorkspace(PlatformError e) : Reason{std::move(e)} {}
    std::vector<RunningApp> runningApps() override { return {}; }
    std::optional<RunningApp> runningApp(int32_t) override { return std::nullopt; }
    std::optional<RunningApp> frontmostApp() override { return std::nullopt; }
    WorkspaceObserver observeActivations(std::function<void(const RunningApp&)>) override { return 0; }
    WorkspaceObserver observeLaunches(std::function<void(const RunningApp&)>) override { return 0; }
    void removeObserver(WorkspaceObserver) override {}
    PlatformStatus activate(int32_t) override { return error; }
    bool terminate(int32_t) override { return false; }
    PlatformStatus openURL(const std::string&) override { return error; }
    PlatformStatus openFolder(const std::string&) override { return error; }
    PlatformStatus openSettingsPane(const std::string&) override { return error; }
    void launch(const std::string&, std::function<void(LaunchReport)> done) override {
        if (done) done(LaunchReport{std::nullopt, error});
    }
    std::vector<AppFolder> applicationFolders() override { return {}; }
    PlatformResult<std::vector<InstalledAppEntry>> listFolder(const std::string&) override { return error; }
    std::optional<AppInfo> appInfo(const std::string&) override { return std::nullopt; }
    std::optional<std::string> appPathForBundleId(const std::string&) override { return std::nullopt; }
    std::optional<std::string> defaultHandler(const std::string&) override { return std::nullopt; }
    std::vector<std::string> handlers(const std::string&) override { return {}; }
    std::optional<std::string> fileManagerBundleId() override { return std::nullopt; }
    std::optional<std::string> settingsBundleId() override { return std::nullopt; }
    std::string homeDirectory() override { return {}; }
    bool isDirectory(const std::string&) override { return false; }
};

class NoInputMonitor final : public InputMonitor, Reason {
  public:
    explicit NoInputMonitor(PlatformError e) : Reason{std::move(e)} {}
    PlatformStatus start(std::function<void(const MonitoredEvent&)>) override { return error; }
    void reenable() override {}
    void stop() override {}
};

class NoHotKeys final : public HotKeys, Reason {
  public:
    explicit NoHotKeys(PlatformError e) : Reason{std::move(e)} {}
    HotKeyResult registerHotKey(uint16_t, uint64_t, std::function<void(Phase)>) override { return failure(); }
    HotKeyResult watchKeys(std::function<void(const KeyWatchEvent&)>) override { return failure(); }
    bool canSee(uint16_t) const override { return false; }
    std::optional<uint16_t> keyCodeForScanCode(uint32_t) const override { return std::nullopt; }

  private:
    HotKeyError failure() const { return {HotKeyFailure::unavailable, error.message}; }
};

class NoLayouts final : public KeyboardLayoutSource {
  public:
    std::optional<KeyLayoutData> currentLayout() override { return std::nullopt; }
    std::optional<KeyLayoutData> currentAsciiCapableLayout() override { return std::nullopt; }
    std::optional<uint16_t> keyCodeForScanCode(uint32_t) override { return std::nullopt; }
};

class NoScreen final : public ScreenSource, Reason {
  public:
    explicit NoScreen(PlatformError e) : Reason{std::move(e)} {}
    bool hasPermission() override { return false; }
    PlatformResult<ShareableContent> shareableContent() override { return error; }
    PlatformResult<std::shared_ptr<ScreenStream>> startStream(
        const CaptureFilter&, const StreamConfig&, std::function<void(const ScreenSample&)>,
        std::function<void(const PlatformError&)>) override {
        return error;
    }
    uint64_t hostTimeNow() override { return 0; }
};

class NoScaler final : public ImageScaler, Reason {
  public:
    explicit NoScaler(PlatformError e) : Reason{std::move(e)} {}
    PlatformStatus scale(const uint8_t*, int64_t, int64_t, int64_t, uint8_t*, int64_t, int64_t,
                         int64_t) override {
        return error;
    }
};

class NoJpeg final : public JpegEncoder, Reason {
  public:
    explicit NoJpeg(PlatformError e) : Reason{std::move(e)} {}
    PlatformResult<std::vector<uint8_t>> encode(const uint8_t*, int64_t, int64_t, int64_t, double) override {
        return error;
    }
};

class NoAudioIn final : public AudioInput, Reason {
  public:
    explicit NoAudioIn(PlatformError e) : Reason{std::move(e)} {}
    MicrophonePermission permission() override { return MicrophonePermission::restricted; }
    PlatformStatus start(int64_t, std::function<void(const AudioInputBuffer&)>) override { return error; }
    void stop() override {}
};

class NoAudioOut final : public AudioOutput, Reason {
  public:
    explicit NoAudioOut(PlatformError e) : Reason{std::move(e)} {}
    PlatformStatus start() override { return error; }
    void schedule(std::vector<float>) override {}
    void flush() override {}
    void stop() override {}
};

class NoSpeech final : public SpeechService {
  public:
    std::vector<SpeechLocale> supportedLocales() override { return {}; }
    std::shared_ptr<SpeechRecognizer> recognizer(const std::string&) override { return nullptr; }
    std::shared_ptr<SpeechRecognizer> defaultRecognizer() override { return nullptr; }
    std::vector<std::string> preferredLanguages() override { return {}; }
    SpeechAuthorization authorization() override { return SpeechAuthorization::restricted; }
    void requestAuthorization(std::function<void(SpeechAuthorization)> done) override {
        if (done) done(SpeechAuthorization::restricted);
    }
};

class NoKeychain final : public KeychainStore {
  public:
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    bool has(const std::string&) override { return false; }
    bool save(const std::string&, const std::string&) override { return false; }
    bool remove(const std::string&) override { return false; }
};

class NoPermissions final : public PermissionProbe {
  public:
    bool screenRecording() override { return false; }
    bool accessibility() override { return false; }
    bool microphone() override { return false; }
    bool inputMonitoring() override { return false; }
};

class NoOverlaySurfaces final : public OverlaySurfaces, Reason {
  public:
    explicit NoOverlaySurfaces(PlatformError e) : Reason{std::move(e)} {}
    PlatformStatus setInputArea(int64_t, const std::vector<Rect>&) override { return error; }
    PlatformStatus setShownArea(int64_t, const std::optional<std::vector<Rect>>&) override { return error; }
    PlatformResult<bool> compositorRunning() override { return error; }
    PlatformStatus takeKeyboard(int64_t) override { return error; }
    PlatformStatus returnKeyboard(int64_t) override { return error; }
};

class NoPreferences final : public DesktopPreferences {
  public:
    bool reduceMotion() override { return false; }
    bool increaseContrast() override { return false; }
};

}  // namespace

Platform Platform::unavailablePlatform(PlatformError reason) {
    Log::write(LogCategory::platform, LogLevel::warning, "unavailable: " + reason.message);
    Platform p;
    p.name = "unavailable";
    p.unavailable = reason;
    p.input = std::make_shared<NoInput>(reason);
    p.windows = std::make_shared<NoWindows>(reason);
    p.displays = std::make_shared<NoDisplays>(reason);
    p.processes = std::make_shared<NoProcesses>(reason);
    p.accessibility = std::make_shared<NoAccessibility>(reason);
    p.workspace = std::make_shared<NoWorkspace>(reason);
    p.inputMonitor = std::make_shared<NoInputMonitor>(reason);
    p.hotKeys = std::make_shared<NoHotKeys>(reason);
    p.keyboardLayouts = std::make_shared<NoLayouts>();
    p.keyboardLayout = std::make_shared<KeyboardLayout>(p.keyboardLayouts);
    p.screen = std::make_shared<NoScreen>(reason);
    p.keychain = std::make_shared<NoKeychain>();
    p.permissions = std::make_shared<NoPermissions>();
    p.scaler = std::make_shared<NoScaler>(reason);
    p.jpeg = std::make_shared<NoJpeg>(reason);
    p.audioIn = std::make_shared<NoAudioIn>(reason);
    p.audioOut = std::make_shared<NoAudioOut>(reason);
    p.speech = std::make_shared<NoSpeech>();
    p.overlaySurfaces = std::make_shared<NoOverlaySurfaces>(reason);
    p.preferences = std::make_shared<NoPreferences>();
    return p;
}

}  // namespace taluvar
