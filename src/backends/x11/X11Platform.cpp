#include "backends/x11/X11Platform.h"

#include "backends/linux/AtspiAccessibility.h"
#include "backends/linux/GSettingsPreferences.h"
#include "backends/linux/PocketSphinxSpeech.h"
#include "backends/linux/ProcProcessTable.h"
#include "backends/linux/PulseAudioInput.h"
#include "backends/linux/PulseAudioOutput.h"
#include "backends/linux/TurboJpegEncoder.h"
#include "backends/linux/XdgWorkspace.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11DesktopWindows.h"
#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11InputInjector.h"
#include "backends/x11/X11InputMonitor.h"
#include "backends/x11/X11KeyboardLayoutSource.h"
#include "backends/x11/X11OverlaySurfaces.h"
#include "backends/x11/X11ScreenSource.h"
#include "backends/x11/X11WindowList.h"
#include "client/platform/Platform.h"

namespace taluvar {

void registerX11Backend(std::shared_ptr<MainThreadDispatcher> dispatcher) {
    Platform::registerBackend(
        "x11", [dispatcher](const PlatformEnvironment& env) -> PlatformResult<Platform> {
            auto queries = X11Connection::open(env.display);
            if (!queries) return queries.error();
            auto input = X11InputInjector::create();
            if (!input) return input.error();
            auto releaseInput = X11InputInjector::create();
            if (!releaseInput) return releaseInput.error();
            auto layouts = X11KeyboardLayoutSource::create();
            if (!layouts) return layouts.error();
            auto overlay = X11OverlaySurfaces::create(env.display);
            if (!overlay) return overlay.error();

            Platform p;
            p.name = "x11";
            p.input = input.value();
            p.releaseInput = releaseInput.value();
            p.windows = std::make_shared<X11WindowList>(queries.value());
            p.displays = std::make_shared<X11DisplaySource>(queries.value());
            p.processes = std::make_shared<linux_os::ProcProcessTable>();
            p.inputMonitor = std::make_shared<X11InputMonitor>(dispatcher);
            p.keyboardLayouts = layouts.value();
            p.screen = std::make_shared<X11ScreenSource>(queries.value());
            p.jpeg = std::make_shared<TurboJpegEncoder>();
            p.audioIn = std::make_shared<PulseAudioInput>();
            p.audioOut = std::make_shared<PulseAudioOutput>();
            p.speech = std::make_shared<PocketSphinxSpeech>(dispatcher);
            p.accessibility = linux_backend::makeAtspiAccessibility();
            p.overlaySurfaces = overlay.value();
            p.preferences = linux_backend::makeGSettingsPreferences();
            auto desktop = X11DesktopWindows::create(env.display);
            if (!desktop) return desktop.error();
            p.workspace = linux_backend::makeXdgWorkspace(p.windows, desktop.value(), dispatcher);
            return p;
        });
}

}  // namespace taluvar
