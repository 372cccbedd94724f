#include "backends/sim/SimDesktop.h"

#include <algorithm>
#include <cmath>

#include "backends/sim/MemoryKeychain.h"
#include "backends/sim/SimAccessibilityTree.h"
#include "backends/sim/SimAudioInput.h"
#include "backends/sim/SimAudioOutput.h"
#include "backends/sim/SimDesktopPreferences.h"
#include "backends/sim/SimDesktopState.h"
#include "backends/sim/SimDisplaySource.h"
#include "backends/sim/SimImageScaler.h"
#include "backends/sim/SimInputInjector.h"
#include "backends/sim/SimInputMonitor.h"
#include "backends/sim/SimJpegEncoder.h"
#include "backends/sim/SimKeyboardLayoutSource.h"
#include "backends/sim/SimOverlaySurfaces.h"
#include "backends/sim/SimPermissionProbe.h"
#include "backends/sim/SimProcessTable.h"
#include "backends/sim/SimScreenSource.h"
#include "backends/sim/SimSpeechService.h"
#include "backends/sim/SimWindowList.h"
#include "backends/sim/SimWorkspace.h"

namespace taluvar::sim {

std::shared_ptr<SimDesktop> SimDesktop::create() {
    return std::shared_ptr<SimDesktop>(new SimDesktop());
}

SimDesktop::SimDesktop() : m_state(std::make_shared<State>()) {
    m_state->displays.push_back({1, Rect(0, 0, 1440, 900), DisplayMode{1440, 1440}});
    m_state->systemWide = SimAccessibleElement::make(0, "AXSystemWide");
}

Platform::Maker SimDesktop::backend() {
    return [](const PlatformEnvironment&) -> PlatformResult<Platform> {
        return SimDesktop::create()->platform();
    };
}

// ---- windows

void SimDesktop::addWindowFront(WindowInfo window) {
    std::lock_guard lock(m_state->mutex);
    m_state->windows.insert(m_state->windows.begin(), std::move(window));
}

void SimDesktop::addWindowBack(WindowInfo window) {
    std::lock_guard lock(m_state->mutex);
    m_state->windows.push_back(std::move(window));
}

void SimDesktop::raiseWindow(int64_t number) {
    std::lock_guard lock(m_state->mutex);
    auto& w = m_state->windows;
    auto it = std::find_if(w.begin(), w.end(), [&](const WindowInfo& i) { return i.number == number; });
    if (it != w.end()) std::rotate(w.begin(), it, it + 1);
}

void SimDesktop::removeWindow(int64_t number) {
    std::lock_guard lock(m_state->mutex);
    std::erase_if(m_state->windows, [&](const WindowInfo& i) { return i.number == number; });
}

void SimDesktop::setWindowBounds(int64_t number, std::optional<Rect> bounds) {
    std::lock_guard lock(m_state->mutex);
    for (auto& w : m_state->windows) {
        if (w.number == number) w.bounds = bounds;
    }
}

void SimDesktop::setWindowOnScreen(int64_t number, bool onScreen) {
    std::lock_guard lock(m_state->mutex);
    for (auto& w : m_state->windows) {
        if (w.number == number) w.onScreen = onScreen;
    }
}

std::vector<WindowInfo> SimDesktop::windows() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->windows;
}

void SimDesktop::failWindowList(std::optional<PlatformError> error) {
    std::lock_guard lock(m_state->mutex);
    m_state->windowListError = std::move(error);
}

// ---- displays

void SimDesktop::setDisplays(std::vector<SimDisplay> displays, uint32_t mainId) {
    std::lock_guard lock(m_state->mutex);
    m_state->displays = std::move(displays);
    m_state->mainDisplay = mainId;
}

void SimDesktop::setPointer(Point p) {
    std::lock_guard lock(m_state->mutex);
    m_state->pointer = p;
}

Point SimDesktop::pointer() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->pointer;
}

// ---- processes and applications

void SimDesktop::setCurrentPid(int32_t pid) {
    std::lock_guard lock(m_state->mutex);
    m_state->currentPid = pid;
}

void SimDesktop::addProcess(int32_t pid, ProcessStartTime start) {
    std::lock_guard lock(m_state->mutex);
    m_state->processes[pid] = start;
}

void SimDesktop::endProcess(int32_t pid) {
    std::lock_guard lock(m_state->mutex);
    m_state->processes.erase(pid);
    for (auto& app : m_state->apps) {
        if (app.pid == pid) app.terminated = true;
    }
    std::erase_if(m_state->apps, [&](const RunningApp& a) { return a.pid == pid; });
    if (m_state->frontmost == pid) m_state->frontmost.reset();
}

void SimDesktop::addRunningApp(RunningApp app, ProcessStartTime start) {
    std::lock_guard lock(m_state->mutex);
    m_state->processes[app.pid] = start;
    std::erase_if(m_state->apps, [&](const RunningApp& a) { return a.pid == app.pid; });
    m_state->apps.push_back(std::move(app));
}

void SimDesktop::quitApp(int32_t pid) {
    endProcess(pid);
}

void SimDesktop::setFrontmost(std::optional<int32_t> pid) {
    std::lock_guard lock(m_state->mutex);
    m_state->frontmost = pid;
}

void SimDesktop::activateByUser(int32_t pid) {
    std::vector<std::function<void(const RunningApp&)>> observers;
    std::optional<RunningApp> app;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->frontmost = pid;
        for (const auto& a : m_state->apps) {
            if (a.pid == pid) app = a;
        }
        for (const auto& [id, observer] : m_state->activationObservers) observers.push_back(observer);
    }
    if (!app) return;
    for (auto& o : observers) o(*app);
}

void SimDesktop::launchedByUser(int32_t pid) {
    std::vector<std::function<void(const RunningApp&)>> observers;
    std::optional<RunningApp> app;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& a : m_state->apps) {
            if (a.pid == pid) app = a;
        }
        for (const auto& [id, observer] : m_state->launchObservers) observers.push_back(observer);
    }
    if (!app) return;
    for (auto& o : observers) o(*app);
}

size_t SimDesktop::workspaceObservers() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->activationObservers.size() + m_state->launchObservers.size();
}

void SimDesktop::setTerminateAccepted(int32_t pid, bool accepted) {
    std::lock_guard lock(m_state->mutex);
    if (accepted) {
        m_state->refusesTerminate.erase(pid);
    } else {
        m_state->refusesTerminate.insert(pid);
    }
}

void SimDesktop::addAppFolder(AppFolder folder) {
    std::lock_guard lock(m_state->mutex);
    m_state->folderEntries[folder.path];
    m_state->folders.push_back(std::move(folder));
}

void SimDesktop::addInstalledApp(const std::string& folder, InstalledAppEntry entry,
                                 std::optional<AppInfo> info, std::optional<std::string> bundleId) {
    std::lock_guard lock(m_state->mutex);
    m_state->appInfos[entry.path] = std::move(info);
    if (bundleId) m_state->bundleIds[*bundleId] = entry.path;
    m_state->folderEntries[folder].push_back(std::move(entry));
}

void SimDesktop::setDefaultHandler(const std::string& scheme, std::optional<std::string> appPath) {
    std::lock_guard lock(m_state->mutex);
    m_state->defaultHandlers[scheme] = std::move(appPath);
}

void SimDesktop::setHandlers(const std::string& scheme, std::vector<std::string> appPaths) {
    std::lock_guard lock(m_state->mutex);
    m_state->handlers[scheme] = std::move(appPaths);
}

void SimDesktop::setFileManagerBundleId(std::optional<std::string> id) {
    std::lock_guard lock(m_state->mutex);
    m_state->fileManagerBundleId = std::move(id);
}

void SimDesktop::setSettingsBundleId(std::optional<std::string> id) {
    std::lock_guard lock(m_state->mutex);
    m_state->settingsBundleId = std::move(id);
}

void SimDesktop::setLaunchReport(const std::string& appPath, LaunchReport report) {
    std::lock_guard lock(m_state->mutex);
    m_state->launchReports[appPath] = std::move(report);
}

void SimDesktop::setHomeDirectory(std::string home) {
    std::lock_guard lock(m_state->mutex);
    m_state->home = std::move(home);
}

void SimDesktop::addDirectory(std::string path) {
    std::lock_guard lock(m_state->mutex);
    m_state->directories.insert(std::move(path));
}

// ---- accessibility, layouts, monitor

void SimDesktop::setApplicationElement(int32_t pid, std::shared_ptr<SimAccessibleElement> app) {
    std::lock_guard lock(m_state->mutex);
    m_state->appElements[pid] = std::move(app);
}

void SimDesktop::setAccessibilityTrusted(bool trusted) {
    std::lock_guard lock(m_state->mutex);
    m_state->axTrusted = trusted;
}

void SimDesktop::setLayouts(std::optional<KeyLayoutData> current, std::optional<KeyLayoutData> asciiCapable) {
    std::lock_guard lock(m_state->mutex);
    m_state->layout = std::move(current);
    m_state->asciiLayout = std::move(asciiCapable);
}

void SimDesktop::userInput(const MonitoredEvent& event) {
    std::function<void(const MonitoredEvent&)> monitor, now;
    {
        std::lock_guard lock(m_state->mutex);
        monitor = m_state->monitor;
        now = m_state->monitorNow;
    }
    // As on the desktop: the monitor's own thread sees it before the main thread does.
    if (now && monitor) now(event);
    if (monitor) monitor(event);
}

void SimDesktop::setOwnEventTag(std::optional<int64_t> tag) {
    std::lock_guard lock(m_state->mutex);
    m_state->ownEventTag = tag;
}

std::shared_ptr<SimHotKeys> SimDesktop::hotKeys() const {
    return m_state->hotKeys;
}

bool SimDesktop::monitorRunning() const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<bool>(m_state->monitor);
}

// ---- framebuffer and streams

void SimDesktop::setFramebuffer(int64_t width, int64_t height, uint32_t bgra) {
    std::lock_guard lock(m_state->mutex);
    m_state->fbWidth = std::max<int64_t>(width, 0);
    m_state->fbHeight = std::max<int64_t>(height, 0);
    m_state->framebuffer.assign(static_cast<size_t>(m_state->fbWidth * m_state->fbHeight * 4), 0);
    for (size_t i = 0; i < m_state->framebuffer.size(); i += 4) {
        for (size_t b = 0; b < 4; ++b) m_state->framebuffer[i + b] = static_cast<uint8_t>(bgra >> (8 * b));
    }
}

void SimDesktop::fill(Rect pixels, uint32_t bgra) {
    std::lock_guard lock(m_state->mutex);
    auto& s = *m_state;
    int64_t x0 = std::clamp<int64_t>(static_cast<int64_t>(pixels.minX()), 0, s.fbWidth);
    int64_t x1 = std::clamp<int64_t>(static_cast<int64_t>(pixels.maxX()), 0, s.fbWidth);
    int64_t y0 = std::clamp<int64_t>(static_cast<int64_t>(pixels.minY()), 0, s.fbHeight);
    int64_t y1 = std::clamp<int64_t>(static_cast<int64_t>(pixels.maxY()), 0, s.fbHeight);
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            size_t i = static_cast<size_t>((y * s.fbWidth + x) * 4);
            for (size_t b = 0; b < 4; ++b) s.framebuffer[i + b] = static_cast<uint8_t>(bgra >> (8 * b));
        }
    }
}

size_t SimDesktop::deliverFrame(ScreenSample::Status status, std::optional<uint64_t> displayTime) {
    std::vector<std::pair<std::shared_ptr<SimStream>, ScreenSample>> out;
    {
        std::lock_guard lock(m_state->mutex);
        auto& s = *m_state;
        // Points map to framebuffer pixels through the main display's size.
        double pxPerPt = 1;
        for (const auto& d : s.displays) {
            if (d.id == s.mainDisplay && d.bounds.width() > 0)
                pxPerPt = static_cast<double>(s.fbWidth) / d.bounds.width();
        }
        for (const auto& stream : s.streams) {
            if (!stream->running) continue;
            const StreamConfig& c = stream->config;
            ScreenSample sample;
            sample.status = status;
            sample.displayTime = displayTime;
            sample.width = std::max<int64_t>(c.width, 1);
            sample.height = std::max<int64_t>(c.height, 1);
            sample.bytesPerRow = sample.width * 4;
            Rect src = c.sourceRect.value_or(Rect(0, 0, static_cast<double>(s.fbWidth) / pxPerPt,
                                                  static_cast<double>(s.fbHeight) / pxPerPt));
            std::vector<uint8_t> pixels(static_cast<size_t>(sample.bytesPerRow * sample.height));
            for (int64_t y = 0; y < sample.height; ++y) {
                for (int64_t x = 0; x < sample.width; ++x) {
                    double ptX = src.minX() + (x + 0.5) * src.width() / static_cast<double>(sample.width);
                    double ptY = src.minY() + (y + 0.5) * src.height() / static_cast<double>(sample.height);
                    int64_t fx = static_cast<int64_t>(std::floor(ptX * pxPerPt));
                    int64_t fy = static_cast<int64_t>(std::floor(ptY * pxPerPt));
                    if (fx < 0 || fy < 0 || fx >= s.fbWidth || fy >= s.fbHeight) continue;
                    size_t from = static_cast<size_t>((fy * s.fbWidth + fx) * 4);
                    size_t to = static_cast<size_t>((y * sample.width + x) * 4);
                    std::copy_n(s.framebuffer.begin() + static_cast<std::ptrdiff_t>(from), 4,
                                pixels.begin() + static_cast<std::ptrdiff_t>(to));
                }
            }
            sample.setPixels(std::move(pixels));
            out.emplace_back(stream, std::move(sample));
        }
    }
    for (auto& [stream, sample] : out) stream->onSample(sample);
    return out.size();
}

void SimDesktop::deliverSample(const ScreenSample& sample) {
    std::vector<std::shared_ptr<SimStream>> streams;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& s : m_state->streams) {
            if (s->running) streams.push_back(s);
        }
    }
    for (auto& s : streams) s->onSample(sample);
}

void SimDesktop::stopStreamsWithError(PlatformError error) {
    std::vector<std::shared_ptr<SimStream>> streams;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& s : m_state->streams) {
            if (s->running) streams.push_back(s);
            s->running = false;
        }
    }
    for (auto& s : streams) {
        if (s->onStopped) s->onStopped(error);
    }
}

void SimDesktop::setHostTime(uint64_t t) {
    std::lock_guard lock(m_state->mutex);
    m_state->hostTime = t;
}

void SimDesktop::setInputMonitoringPermission(bool granted) {
    std::lock_guard lock(m_state->mutex);
    m_state->inputMonitoringPermission = granted;
}

void SimDesktop::setScreenPermission(bool granted) {
    std::lock_guard lock(m_state->mutex);
    m_state->screenPermission = granted;
}

void SimDesktop::setShareableContent(std::optional<ShareableContent> content) {
    std::lock_guard lock(m_state->mutex);
    m_state->content = std::move(content);
}

std::optional<StreamConfig> SimDesktop::lastStreamConfig() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->lastConfig;
}

// ---- audio and speech

void SimDesktop::setMicrophonePermission(MicrophonePermission p) {
    std::lock_guard lock(m_state->mutex);
    m_state->micPermission = p;
}

void SimDesktop::feedMicrophone(const AudioInputBuffer& buffer) {
    std::function<void(const AudioInputBuffer&)> mic;
    {
        std::lock_guard lock(m_state->mutex);
        mic = m_state->mic;
    }
    if (mic) mic(buffer);
}

std::vector<std::vector<float>> SimDesktop::scheduledAudio() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->scheduled;
}

void SimDesktop::setSpeechLocales(std::vector<SpeechLocale> locales,
                                  std::vector<SimRecognizerSpec> recognizers,
                                  std::optional<std::string> defaultLocale,
                                  std::vector<std::string> preferred) {
    std::lock_guard lock(m_state->mutex);
    m_state->speechLocales = std::move(locales);
    m_state->recognizers = std::move(recognizers);
    m_state->defaultLocale = std::move(defaultLocale);
    m_state->preferredLanguages = std::move(preferred);
}

void SimDesktop::setSpeechAuthorization(SpeechAuthorization a) {
    std::lock_guard lock(m_state->mutex);
    m_state->speechAuth = a;
}

std::shared_ptr<SimRecognitionTask> SimDesktop::lastRecognitionTask() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->lastTask;
}

// ---- failures and logs

void SimDesktop::failCall(const std::string& call, std::optional<PlatformError> error) {
    std::lock_guard lock(m_state->mutex);
    if (error) {
        m_state->failures[call] = *error;
    } else {
        m_state->failures.erase(call);
    }
}

std::vector<std::string> SimDesktop::calls() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->calls;
}

std::vector<std::pair<InjectedEvent, PostTarget>> SimDesktop::injected() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->injected;
}

void SimDesktop::clearLogs() {
    std::lock_guard lock(m_state->mutex);
    m_state->calls.clear();
    m_state->injected.clear();
}

// ---- the overlay's window system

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

// ---- the backends

Platform SimDesktop::platform() {
    Platform p;
    p.name = "sim";
    p.input = makeSimInputInjector(m_state);
    p.windows = makeSimWindowList(m_state);
    p.displays = makeSimDisplaySource(m_state);
    p.processes = makeSimProcessTable(m_state);
    p.accessibility = makeSimAccessibilityTree(m_state);
    p.workspace = makeSimWorkspace(m_state);
    p.inputMonitor = makeSimInputMonitor(m_state);
    p.hotKeys = m_state->hotKeys;
    p.keyboardLayouts = makeSimKeyboardLayoutSource(m_state);
    p.keyboardLayout = std::make_shared<KeyboardLayout>(p.keyboardLayouts);
    p.screen = makeSimScreenSource(m_state);
    p.scaler = makeSimImageScaler(m_state);
    p.jpeg = makeSimJpegEncoder(m_state);
    p.audioIn = makeSimAudioInput(m_state);
    p.audioOut = makeSimAudioOutput(m_state);
    p.speech = makeSimSpeechService(m_state);
    p.keychain = std::make_shared<MemoryKeychain>();
    p.permissions = makeSimPermissionProbe(m_state);
    p.overlaySurfaces = makeSimOverlaySurfaces(m_state);
    p.preferences = makeSimDesktopPreferences(m_state);
    return p;
}

// ---- key layouts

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
