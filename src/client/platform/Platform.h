#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "client/input/KeyboardLayout.h"
#include "client/platform/AccessibilityTree.h"
#include "client/platform/AudioInput.h"
#include "client/platform/AudioOutput.h"
#include "client/platform/DesktopPreferences.h"
#include "client/platform/DisplaySource.h"
#include "client/platform/HotKeys.h"
#include "client/platform/ImageScaler.h"
#include "client/platform/InputInjector.h"
#include "client/platform/InputMonitor.h"
#include "client/platform/JpegEncoder.h"
#include "client/platform/KeyboardLayoutSource.h"
#include "client/platform/KeychainStore.h"
#include "client/platform/OverlaySurfaces.h"
#include "client/platform/PermissionProbe.h"
#include "client/platform/PlatformResult.h"
#include "client/platform/ProcessTable.h"
#include "client/platform/ScreenSource.h"
#include "client/platform/SpeechService.h"
#include "client/platform/WindowList.h"
#include "client/platform/Workspace.h"
#include "client/runtime/BandWorkers.h"

namespace taluvar {

// What the session's environment says about the desktop it runs in.
struct PlatformEnvironment {
    std::optional<std::string> requested;       // TALUVAR_PLATFORM
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> sessionType;     // XDG_SESSION_TYPE

    [[nodiscard]] static PlatformEnvironment fromProcess();
};

// Every platform job, behind its interface. A platform that could not start
// carries the reason in `unavailable`, and each of its calls fails with it.
struct Platform {
    std::string name;  // "sim", "x11", or "unavailable"
    std::optional<PlatformError> unavailable;

    std::shared_ptr<InputInjector> input;
    // A second injector on a connection of its own, for letting go of held
    // input from the signal thread while `input` may be mid-command; absent
    // where `input` can serve both.
    std::shared_ptr<InputInjector> releaseInput;
    std::shared_ptr<WindowList> windows;
    std::shared_ptr<DisplaySource> displays;
    std::shared_ptr<ProcessTable> processes;
    std::shared_ptr<AccessibilityTree> accessibility;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<InputMonitor> inputMonitor;
    std::shared_ptr<HotKeys> hotKeys;
    std::shared_ptr<KeyboardLayoutSource> keyboardLayouts;
    // The one layout over keyboardLayouts that every poster and the signal
    // releaser resolve keys with.
    std::shared_ptr<KeyboardLayout> keyboardLayout;
    std::shared_ptr<ScreenSource> screen;
    std::shared_ptr<ImageScaler> scaler;
    std::shared_ptr<JpegEncoder> jpeg;
    // The threads the scaler, the encoder and the capture gate share; none on
    // a platform whose image work runs on the caller's thread alone.
    std::shared_ptr<BandWorkers> imageBands;
    std::shared_ptr<AudioInput> audioIn;
    std::shared_ptr<AudioOutput> audioOut;
    std::shared_ptr<SpeechService> speech;
    std::shared_ptr<KeychainStore> keychain;
    std::shared_ptr<PermissionProbe> permissions;
    // The overlay's click-through input area, window shape and compositor.
    std::shared_ptr<OverlaySurfaces> overlaySurfaces;
    std::shared_ptr<DesktopPreferences> preferences;

    using Maker = std::function<PlatformResult<Platform>(const PlatformEnvironment&)>;

    // Chooses by TALUVAR_PLATFORM (sim or x11; x11 when unset) among the
    // backends the program was built with, keyed by name ("sim", "x11").
    [[nodiscard]] static Platform make(const PlatformEnvironment& env,
                                       const std::map<std::string, Maker>& makers);

    // A platform whose every call fails with the reason.
    [[nodiscard]] static Platform unavailablePlatform(PlatformError reason);
};

}  // namespace taluvar
