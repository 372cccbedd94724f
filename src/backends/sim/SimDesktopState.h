#pragma once

#include "backends/sim/SimDesktop.h"

namespace taluvar::sim {

struct SimStream;

// The desktop's shared state; every member is guarded by mutex.
struct SimDesktop::State {
    mutable std::mutex mutex;

    std::vector<WindowInfo> windows;
    std::optional<PlatformError> windowListError;

    std::vector<SimDisplay> displays;
    uint32_t mainDisplay = 1;
    Point pointer;

    int32_t currentPid = 1000;
    std::map<int32_t, ProcessStartTime> processes;

    std::vector<RunningApp> apps;
    std::optional<int32_t> frontmost;
    std::map<uint64_t, std::function<void(const RunningApp&)>> activationObservers;
    std::map<uint64_t, std::function<void(const RunningApp&)>> launchObservers;
    uint64_t nextObserver = 1;
    std::set<int32_t> refusesTerminate;
    std::vector<AppFolder> folders;
    std::map<std::string, std::vector<InstalledAppEntry>> folderEntries;
    std::map<std::string, std::optional<AppInfo>> appInfos;
    std::map<std::string, std::string> bundleIds;  // id -> path
    std::map<std::string, std::optional<std::string>> defaultHandlers;
    std::map<std::string, std::vector<std::string>> handlers;
    std::optional<std::string> fileManagerBundleId;
    std::optional<std::string> settingsBundleId;
    std::map<std::string, LaunchReport> launchReports;
    std::string home = "/home/user";
    std::set<std::string> directories;

    std::map<int32_t, std::shared_ptr<SimAccessibleElement>> appElements;
    std::shared_ptr<SimAccessibleElement> systemWide;
    bool axTrusted = true;

    std::optional<KeyLayoutData> layout;
    std::optional<KeyLayoutData> asciiLayout;

    std::function<void(const MonitoredEvent&)> monitor;
    std::function<void(const MonitoredEvent&)> monitorNow;  // the user's events only
    std::optional<int64_t> ownEventTag;
    std::shared_ptr<SimHotKeys> hotKeys = std::make_shared<SimHotKeys>();

    int64_t fbWidth = 0, fbHeight = 0;
    std::vector<uint8_t> framebuffer;
    std::vector<std::shared_ptr<SimStream>> streams;
    uint64_t hostTime = 0;
    bool screenPermission = true;
    bool inputMonitoringPermission = true;
    std::optional<ShareableContent> content;
    std::optional<StreamConfig> lastConfig;

    MicrophonePermission micPermission = MicrophonePermission::authorized;
    std::function<void(const AudioInputBuffer&)> mic;
    bool speakerStarted = false;
    std::vector<std::vector<float>> scheduled;

    std::vector<SpeechLocale> speechLocales;
    std::vector<SimRecognizerSpec> recognizers;
    std::optional<std::string> defaultLocale;
    std::vector<std::string> preferredLanguages;
    SpeechAuthorization speechAuth = SpeechAuthorization::authorized;
    std::shared_ptr<SimRecognitionTask> lastTask;

    std::map<int64_t, std::vector<Rect>> inputAreas;
    std::map<int64_t, std::optional<std::vector<Rect>>> shownAreas;
    bool compositor = true;
    std::optional<int64_t> keyboard;
    std::optional<int64_t> keyboardBefore;
    bool reduceMotion = false;
    bool increaseContrast = false;

    std::map<std::string, PlatformError> failures;
    std::vector<std::string> calls;
    std::vector<std::pair<InjectedEvent, PostTarget>> injected;

    // Records the call and gives the scripted failure for it, if any. Lock held.
    std::optional<PlatformError> record(const std::string& call, const std::string& detail = {}) {
        calls.push_back(detail.empty() ? call : call + " " + detail);
        auto it = failures.find(call);
        if (it == failures.end()) return std::nullopt;
        return it->second;
    }
};

struct SimStream {
    CaptureFilter filter;
    StreamConfig config;
    std::function<void(const ScreenSample&)> onSample;
    std::function<void(const PlatformError&)> onStopped;
    bool running = true;
};

using StatePtr = std::shared_ptr<SimDesktop::State>;

inline std::string pidText(int32_t pid) {
    return std::to_string(pid);
}

}  // namespace taluvar::sim
