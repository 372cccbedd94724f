#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/sim/SimAccessibleElement.h"
#include "backends/sim/SimHotKeys.h"
#include "client/platform/Platform.h"

namespace taluvar::sim {

struct SimDisplay {
    uint32_t id = 0;
    Rect bounds;
    std::optional<DisplayMode> mode;
};

// One scripted recognition: what it was fed, and a way to answer.
struct SimRecognitionTask {
    bool onDeviceOnly = false;
    std::vector<int16_t> samples;
    bool ended = false;
    bool cancelled = false;
    std::function<void(std::optional<RecognitionResult>, std::optional<PlatformError>)> handler;
};

struct SimRecognizerSpec {
    std::string localeId;
    bool onDevice = true;
    bool available = true;
};

// A whole desktop in memory: windows in stacking order, displays and the
// pointer, processes, applications and places, accessibility trees, a
// framebuffer, the microphone, the speaker and speech. Every backend of its
// platform() works on this state and records what it was asked in calls();
// injected input goes to injected(). Tests script the state directly.
class SimDesktop : public std::enable_shared_from_this<SimDesktop> {
  public:
    [[nodiscard]] static std::shared_ptr<SimDesktop> create();
    // The "sim" backend for the platform factory: each platform it makes has a fresh desktop.
    [[nodiscard]] static Platform::Maker backend();

    [[nodiscard]] Platform platform();

    // ---- windows, front-most first
    void addWindowFront(WindowInfo window);
    void addWindowBack(WindowInfo window);
    void raiseWindow(int64_t number);
    void removeWindow(int64_t number);
    void setWindowBounds(int64_t number, std::optional<Rect> bounds);
    void setWindowOnScreen(int64_t number, bool onScreen);
    [[nodiscard]] std::vector<WindowInfo> windows() const;
    // While set, both window lists fail with this error.
    void failWindowList(std::optional<PlatformError> error);

    // ---- displays and pointer
    void setDisplays(std::vector<SimDisplay> displays, uint32_t mainId);
    void setPointer(Point p);
    [[nodiscard]] Point pointer() const;

    // ---- processes
    void setCurrentPid(int32_t pid);
    void addProcess(int32_t pid, ProcessStartTime start);
    void endProcess(int32_t pid);

    // ---- applications (a running application is also a process)
    void addRunningApp(RunningApp app, ProcessStartTime start = {});
    void quitApp(int32_t pid);
    void setFrontmost(std::optional<int32_t> pid);
    // The user brings an application to the front: observers hear of it.
    void activateByUser(int32_t pid);
    // A running application that started without coming to the front, as its launch observers see it.
    void launchedByUser(int32_t pid);
    [[nodiscard]] size_t workspaceObservers() const;
    void setTerminateAccepted(int32_t pid, bool accepted);
    void addAppFolder(AppFolder folder);
    void addInstalledApp(const std::string& folder, InstalledAppEntry entry,
                         std::optional<AppInfo> info = AppInfo{},
                         std::optional<std::string> bundleId = std::nullopt);
    void setDefaultHandler(const std::string& scheme, std::optional<std::string> appPath);
    void setHandlers(const std::string& scheme, std::vector<std::string> appPaths);
    void setFileManagerBundleId(std::optional<std::string> id);
    void setSettingsBundleId(std::optional<std::string> id);
    // What a launch of this entry reports; by default it starts nothing and reports no error.
    void setLaunchReport(const std::string& appPath, LaunchReport report);
    void setHomeDirectory(std::string home);
    void addDirectory(std::string path);

    // ---- accessibility
    void setApplicationElement(int32_t pid, std::shared_ptr<SimAccessibleElement> app);
    void setAccessibilityTrusted(bool trusted);

    // ---- keyboard layouts
    void setLayouts(std::optional<KeyLayoutData> current, std::optional<KeyLayoutData> asciiCapable);

    // ---- input monitor: the user's own input
    void userInput(const MonitoredEvent& event);
    // Injected events reach the monitor carrying this tag, as on a real desktop.
    void setOwnEventTag(std::optional<int64_t> tag);
    [[nodiscard]] bool monitorRunning() const;
    // What the permission probe answers for watching the user's input.
    void setInputMonitoringPermission(bool granted);

    // ---- desktop-wide keys: the test presses them
    [[nodiscard]] std::shared_ptr<SimHotKeys> hotKeys() const;

    // ---- framebuffer, BGRA, one per desktop, covering the main display in pixels
    void setFramebuffer(int64_t width, int64_t height, uint32_t bgra = 0xFF000000);
    void fill(Rect pixels, uint32_t bgra);
    // Delivers one sample of the framebuffer (cropped and scaled nearest-neighbour
    // to the stream's size) to every running stream; returns how many got it.
    size_t deliverFrame(ScreenSample::Status status = ScreenSample::Status::complete,
                        std::optional<uint64_t> displayTime = std::nullopt);
    void deliverSample(const ScreenSample& sample);
    void stopStreamsWithError(PlatformError error);
    void setHostTime(uint64_t t);
    void setScreenPermission(bool granted);
    void setShareableContent(std::optional<ShareableContent> content);  // absent: built from the windows
    [[nodiscard]] std::optional<StreamConfig> lastStreamConfig() const;

    // ---- audio
    void setMicrophonePermission(MicrophonePermission p);
    void feedMicrophone(const AudioInputBuffer& buffer);
    [[nodiscard]] std::vector<std::vector<float>> scheduledAudio() const;

    // ---- speech
    void setSpeechLocales(std::vector<SpeechLocale> locales, std::vector<SimRecognizerSpec> recognizers,
                          std::optional<std::string> defaultLocale, std::vector<std::string> preferred);
    void setSpeechAuthorization(SpeechAuthorization a);
    [[nodiscard]] std::shared_ptr<SimRecognitionTask> lastRecognitionTask() const;

    // ---- the overlay's window system: areas per window, compositor, keyboard, preferences
    void setCompositor(bool running);
    // Absent while never set: the whole window.
    [[nodiscard]] std::optional<std::vector<Rect>> inputArea(int64_t window) const;
    [[nodiscard]] std::optional<std::vector<Rect>> shownArea(int64_t window) const;
    [[nodiscard]] std::optional<int64_t> keyboardWindow() const;
    // Another window takes the keyboard, as when the user clicks it.
    void setKeyboardWindow(std::optional<int64_t> window);
    void setPreferences(bool reduceMotion, bool increaseContrast);

    // ---- scripted failures: the named call ("openURL", "activate", "inject",
    // "audioIn.start", ...) fails with the error until cleared
    void failCall(const std::string& call, std::optional<PlatformError> error);

    // ---- what was asked
    [[nodiscard]] std::vector<std::string> calls() const;
    [[nodiscard]] std::vector<std::pair<InjectedEvent, PostTarget>> injected() const;
    void clearLogs();

    // Used by the backends.
    struct State;
    [[nodiscard]] std::shared_ptr<State> state() const { return m_state; }

  private:
    SimDesktop();
    std::shared_ptr<State> m_state;
};

// Key layouts in the portable key-code space, for tests.
[[nodiscard]] KeyLayoutData usLayout();
[[nodiscard]] KeyLayoutData frenchLayout();

}  // namespace taluvar::sim
