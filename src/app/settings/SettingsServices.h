#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/settings/ProviderChecks.h"
#include "app/state/MainTimers.h"
#include "app/state/PermissionsModel.h"
#include "client/audio/LocalTranscriber.h"
#include "client/platform/HotKeys.h"
#include "client/platform/KeyboardLayoutSource.h"
#include "client/platform/KeychainStore.h"
#include "core/wire/JSONValue.h"

namespace taluvar {

// What the settings window works with besides the application state.
struct SettingsServices {
    std::shared_ptr<KeychainStore> keychain;
    ProviderChecks checks;
    // The delayed work of the window, on the main thread.
    std::shared_ptr<Scheduler> scheduler;
    std::shared_ptr<MainThreadDispatcher> mainThread;
    // The grants the Privacy pane lists and how they are asked for.
    PrivacySettings privacy;
    // The recognisers the Voice pane offers; none leaves only the system's language.
    std::shared_ptr<SpeechService> speech;
    // The system's enabled keyboard shortcuts; none on a desktop without such a store.
    std::function<std::optional<JSONValue>()> systemShortcuts;
    // Which keys the desktop can see, for the talk keys offered; every key when unset.
    std::shared_ptr<HotKeys> hotKeys;
    // The keyboard in use, which names the keys the recorder is given by their scan codes.
    std::shared_ptr<KeyboardLayoutSource> keyboardLayouts;
    // The clipboard's text; the application clipboard when unset.
    std::function<std::optional<std::string>()> pasteboard;
};

}  // namespace taluvar
