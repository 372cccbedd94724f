#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/state/MainTimers.h"
#include "app/state/TalkKey.h"
#include "client/platform/HotKeys.h"
#include "core/wire/JSONValue.h"

namespace taluvar {

// Watches the talk key anywhere on the desktop from its creation until it is
// destroyed. A combination is registered as a hot key; a modifier key held
// alone is watched through the key watch, and counts as a talk press only
// once it has been held alone for holdDelay. Main thread only.
class TalkHotkeyMonitor {
  public:
    static constexpr std::chrono::milliseconds holdDelay{70};

    struct Callbacks {
        std::function<void()> down;      // hold mode: talking starts
        std::function<void()> up;        // hold mode: talking ends
        std::function<void()> onToggle;  // toggle mode
    };

    // `systemShortcuts` is the desktop's own shortcut table, none where the
    // desktop has none to read.
    TalkHotkeyMonitor(HotKeys& hotKeys, MainTimers timers, TalkKey key, uint32_t customCode,
                      uint32_t customMods, bool toggleMode, Callbacks callbacks,
                      const std::optional<JSONValue>& systemShortcuts = std::nullopt);
    // Stops watching; a talk in progress is not ended (up is not called).
    ~TalkHotkeyMonitor();
    TalkHotkeyMonitor(const TalkHotkeyMonitor&) = delete;
    TalkHotkeyMonitor& operator=(const TalkHotkeyMonitor&) = delete;

    // Why the shortcut may not work, in the interface language; none when it should.
    [[nodiscard]] const std::optional<std::string>& conflict() const { return m_conflict; }
    [[nodiscard]] bool toggleMode() const { return m_toggleMode; }
    // Something is registered or watched.
    [[nodiscard]] bool watching() const { return m_hotkey != nullptr || m_watch != nullptr; }

  private:
    void installModifierHold(HotKeys& hotKeys, uint16_t keyCode, uint64_t flag, uint64_t forbidden,
                             const std::string& label);
    void installHotKey(HotKeys& hotKeys, uint16_t keyCode, uint32_t carbonMods, const std::string& label,
                       bool reserved);
    void modifierEvent(const KeyWatchEvent& event);
    void cancelOrRelease();

    MainTimers m_timers;
    bool m_toggleMode;
    Callbacks m_callbacks;
    std::optional<std::string> m_conflict;
    std::unique_ptr<HotKeyToken> m_hotkey;
    std::unique_ptr<HotKeyToken> m_watch;
    TimerHandle m_pendingWork;
    bool m_holding = false;
    bool m_active = false;
    bool m_modifierChored = false;
    uint16_t m_keyCode = 0;
    uint64_t m_flag = 0;
    uint64_t m_forbidden = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
