#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/state/MainTimers.h"
#include "app/state/TalkKey.h"
#include "app/voice/TalkHotkeyMonitor.h"
#include "client/platform/HotKeys.h"
#include "core/wire/JSONValue.h"

namespace taluvar {

// The four settings the talk key is built from.
struct TalkKeySettings {
    TalkKey key = TalkKey::rightOption;
    uint32_t customCode = 0;
    uint32_t customMods = 0;
    std::string mode = "hold";  // anything but exactly "toggle" is hold
    friend bool operator==(const TalkKeySettings&, const TalkKeySettings&) = default;
};

// The application's one talk-key monitor, rebuilt from the settings at
// launch and after every change of any of them. Main thread only.
class TalkKeyWatcher {
  public:
    // What the talk key does, and where its warning goes.
    struct Actions {
        std::function<void()> startListening;
        std::function<void()> stopListening;
        std::function<bool()> live;
        std::function<void(bool)> setLive;
        std::function<void(std::optional<std::string>)> setConflict;
    };

    TalkKeyWatcher(std::shared_ptr<HotKeys> hotKeys, MainTimers timers, Actions actions,
                   std::function<std::optional<JSONValue>()> systemShortcuts = {});
    ~TalkKeyWatcher();
    TalkKeyWatcher(const TalkKeyWatcher&) = delete;
    TalkKeyWatcher& operator=(const TalkKeyWatcher&) = delete;

    // Drops the current monitor (so the same shortcut can be registered
    // again), builds the next one and hands on its warning, or none.
    void apply(const TalkKeySettings& settings);

    [[nodiscard]] const TalkHotkeyMonitor* monitor() const { return m_monitor.get(); }

  private:
    std::shared_ptr<HotKeys> m_hotKeys;
    MainTimers m_timers;
    Actions m_actions;
    std::function<std::optional<JSONValue>()> m_systemShortcuts;
    std::unique_ptr<TalkHotkeyMonitor> m_monitor;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
