#include "app/voice/TalkKeyWatcher.h"

namespace taluvar {

TalkKeyWatcher::TalkKeyWatcher(std::shared_ptr<HotKeys> hotKeys, MainTimers timers, Actions actions,
                               std::function<std::optional<JSONValue>()> systemShortcuts)
    : m_hotKeys(std::move(hotKeys)),
      m_timers(std::move(timers)),
      m_actions(std::move(actions)),
      m_systemShortcuts(std::move(systemShortcuts)) {}

TalkKeyWatcher::~TalkKeyWatcher() = default;

void TalkKeyWatcher::apply(const TalkKeySettings& settings) {
    m_monitor.reset();
    std::weak_ptr<bool> alive = m_alive;
    TalkHotkeyMonitor::Callbacks callbacks;
    callbacks.down = [this, alive] {
        if (!alive.expired() && m_actions.startListening) m_actions.startListening();
    };
    callbacks.up = [this, alive] {
        if (!alive.expired() && m_actions.stopListening) m_actions.stopListening();
    };
    callbacks.onToggle = [this, alive] {
        if (alive.expired() || !m_actions.setLive) return;
        m_actions.setLive(!(m_actions.live && m_actions.live()));
    };
    m_monitor = std::make_unique<TalkHotkeyMonitor>(*m_hotKeys, m_timers, settings.key, settings.customCode,
                                                    settings.customMods, settings.mode == "toggle",
                                                    std::move(callbacks),
                                                    m_systemShortcuts ? m_systemShortcuts() : std::nullopt);
    if (m_actions.setConflict) m_actions.setConflict(m_monitor->conflict());
}

}  // namespace taluvar
