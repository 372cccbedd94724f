#include "backends/x11/X11Platform.h"

#include "backends/linux/AtspiAccessibility.h"
#include "backends/linux/GSettingsPreferences.h"
#include "backends/linux/PixmanScaler.h"
#include "backends/linux/PocketSphinxSpeech.h"
#include "backends/linux/ProcProcessTable.h"
#include "backends/linux/PulseAudioInput.h"
#include "backends/linux/PulseAudioOutput.h"
#include "backends/linux/SecretServiceKeychain.h"
#include "backends/linux/TurboJpegEncoder.h"
#include "backends/linux/XdgWorkspace.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11DesktopWindows.h"
#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11HotKeys.h"
#include "backends/x11/X11InputInjector.h"
#include "backends/x11/X11InputMonitor.h"
#include "backends/x11/X11KeyboardLayoutSource.h"
#include "backends/x11/X11OverlaySurfaces.h"
#include "backends/x11/X11PermissionProbe.h"
#include "backends/x11/X11ScreenSource.h"
#include "backends/x11/X11WindowList.h"
#include "client/platform/Platform.h"
#include "client/runtime/BandWorkers.h"

namespace taluvar {

Platform::Maker x11Backend(std::shared_ptr<MainThreadDispatcher> dispatcher) {
    return Platform::Maker([dispatcher](const PlatformEnvironment& env) -> PlatformResult<Platform> {
        auto queries = X11Connection::open(env.display);
        if (!queries) return queries.error();
        // Both injectors note what they post; the monitor tells it from other clients' XTest input.
        auto posted = std::make_shared<PostedEvents>();
        auto input = X11InputInjector::create(posted);
        if (!input) return input.error();
        auto releaseInput = X11InputInjector::create(posted);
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
        p.processes = std::make_shared<linux_backend::ProcProcessTable>();
        p.inputMonitor = std::make_shared<X11InputMonitor>(dispatcher, posted);
        p.hotKeys = std::make_shared<X11HotKeys>(dispatcher, env.display);
        p.keyboardLayouts = layouts.value();
        p.keyboardLayout = std::make_shared<KeyboardLayout>(p.keyboardLayouts);
        p.screen = std::make_shared<X11ScreenSource>(queries.value());
        // The scale and the encode of a frame share one set of band workers.
        p.imageBands = BandWorkers::forThisMachine();
        p.scaler = std::make_shared<linux_backend::PixmanScaler>(p.imageBands);
        p.jpeg = std::make_shared<linux_backend::TurboJpegEncoder>(p.imageBands);
        p.audioIn = std::make_shared<linux_backend::PulseAudioInput>();
        p.audioOut = std::make_shared<linux_backend::PulseAudioOutput>();
        p.speech = std::make_shared<linux_backend::PocketSphinxSpeech>(dispatcher);
        p.accessibility = linux_backend::makeAtspiAccessibility(linux_backend::AtspiWorker::make());
        p.keychain = linux_backend::makeSecretServiceKeychain();
        p.permissions = std::make_shared<X11PermissionProbe>(env.display, p.accessibility);
        p.overlaySurfaces = overlay.value();
        p.preferences = linux_backend::makeGSettingsPreferences();
        auto desktop = X11DesktopWindows::create(env.display);
        if (!desktop) return desktop.error();
        p.workspace = linux_backend::makeXdgWorkspace(p.windows, desktop.value(), dispatcher);
        return p;
    });
}

}  // namespace taluvar
