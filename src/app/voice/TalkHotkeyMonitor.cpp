#include "app/voice/TalkHotkeyMonitor.h"

#include "core/commands/Keys.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

struct ModifierHold {
    uint16_t keyCode;
    uint64_t flag;
    uint64_t forbidden;
};

std::optional<ModifierHold> modifierHold(TalkKey key) {
    switch (key) {
        case TalkKey::rightOption:
            return ModifierHold{61, Keys::optionMask,
                                Keys::shiftMask | Keys::controlMask | Keys::commandMask};
        case TalkKey::fnKey:
            return ModifierHold{63, Keys::functionMask,
                                Keys::shiftMask | Keys::controlMask | Keys::optionMask | Keys::commandMask};
        case TalkKey::rightCommand:
            return ModifierHold{54, Keys::commandMask,
                                Keys::shiftMask | Keys::controlMask | Keys::optionMask};
        default:
            return std::nullopt;
    }
}

std::string unavailableText(const std::string& label) {
    return L("Shortcut %@ is not available on this desktop.", label);
}

}  // namespace

TalkHotkeyMonitor::TalkHotkeyMonitor(HotKeys& hotKeys, MainTimers timers, TalkKey key, uint32_t customCode,
                                     uint32_t customMods, bool toggleMode, Callbacks callbacks,
                                     const std::optional<JSONValue>& systemShortcuts)
    : m_timers(std::move(timers)), m_toggleMode(toggleMode), m_callbacks(std::move(callbacks)) {
    const std::string label = TalkKeys::label(key, customCode, customMods);
    if (auto hold = modifierHold(key)) {
        installModifierHold(hotKeys, hold->keyCode, hold->flag, hold->forbidden, label);
        return;
    }
    // An unset custom shortcut reads as key code 0 without modifiers, which is
    // the plain A key: never grab that for the whole desktop.
    if (key == TalkKey::none || (key == TalkKey::custom && customCode == 0 && customMods == 0)) return;
    auto combo = TalkKeys::combination(key, customCode, customMods);
    if (!combo || combo->first > 0xFFFF) {
        m_conflict = unavailableText(label);
        return;
    }
    installHotKey(hotKeys, static_cast<uint16_t>(combo->first), combo->second, label,
                  TalkKeys::takenBySystem(key, customCode, customMods, systemShortcuts));
}

TalkHotkeyMonitor::~TalkHotkeyMonitor() {
    m_pendingWork.cancel();
}

void TalkHotkeyMonitor::installHotKey(HotKeys& hotKeys, uint16_t keyCode, uint32_t carbonMods,
                                      const std::string& label, bool reserved) {
    std::function<void(HotKeys::Phase)> onEvent;
    if (m_toggleMode) {
        onEvent = [this](HotKeys::Phase phase) {
            if (phase == HotKeys::Phase::pressed && m_callbacks.onToggle) m_callbacks.onToggle();
        };
    } else {
        onEvent = [this](HotKeys::Phase phase) {
            const auto& callback = phase == HotKeys::Phase::pressed ? m_callbacks.down : m_callbacks.up;
            if (callback) callback();
        };
    }
    HotKeyResult result =
        hotKeys.registerHotKey(keyCode, TalkKeys::symbolicMask(carbonMods), std::move(onEvent));
    if (!result.ok()) {
        m_conflict = result.error().failure == HotKeyFailure::alreadyTaken
                         ? L("Shortcut %@ is already used by another app.", label)
                         : unavailableText(label);
        return;
    }
    m_hotkey = result.take();
    // The desktop keeps its own shortcut; the grab stands, the user is warned.
    if (reserved) m_conflict = L("Shortcut %@ is reserved by the desktop.", label);
}

void TalkHotkeyMonitor::installModifierHold(HotKeys& hotKeys, uint16_t keyCode, uint64_t flag,
                                            uint64_t forbidden, const std::string& label) {
    if (!hotKeys.canSee(keyCode)) {
        m_conflict = unavailableText(label);
        return;
    }
    m_keyCode = keyCode;
    m_flag = flag;
    m_forbidden = forbidden;
    HotKeyResult result = hotKeys.watchKeys([this](const KeyWatchEvent& event) { modifierEvent(event); });
    if (!result.ok()) {
        m_conflict = unavailableText(label);
        return;
    }
    m_watch = result.take();
}

void TalkHotkeyMonitor::modifierEvent(const KeyWatchEvent& event) {
    if (event.kind == KeyWatchEvent::Kind::keyDown) {
        // A key while the modifier is down but not yet talking: an ordinary
        // shortcut such as Option-E, not a talk press.
        if (!m_holding) return;
        m_modifierChored = true;
        if (!m_active) {
            m_holding = false;
            m_pendingWork.cancel();
        }
        return;
    }
    const uint64_t flags = event.flags & ~uint64_t{0xFFFF};
    const bool watchedDown = (flags & m_flag) == m_flag;
    const bool chord = (flags & m_forbidden) != 0;
    if (event.keyCode == m_keyCode && watchedDown) {
        if (chord) {
            m_modifierChored = true;
            cancelOrRelease();
        } else if (!m_holding) {
            m_holding = true;
            m_modifierChored = false;
            if (!m_toggleMode) {
                m_pendingWork.cancel();
                std::weak_ptr<bool> alive = m_alive;
                m_pendingWork = m_timers.after(holdDelay, [this, alive] {
                    if (alive.expired() || !m_holding || m_active) return;
                    m_active = true;
                    if (m_callbacks.down) m_callbacks.down();
                });
            }
        }
        return;
    }
    if (chord) {
        m_modifierChored = true;
        cancelOrRelease();
        return;
    }
    if (watchedDown) return;  // another modifier changed
    if (m_toggleMode && m_holding) {
        const bool chored = m_modifierChored;
        cancelOrRelease();
        // A clean tap of the modifier toggles, on its release.
        if (!chored && m_callbacks.onToggle) m_callbacks.onToggle();
        return;
    }
    cancelOrRelease();
}

void TalkHotkeyMonitor::cancelOrRelease() {
    m_holding = false;
    m_pendingWork.cancel();
    m_pendingWork = {};
    if (!m_active) return;
    m_active = false;
    if (m_callbacks.up) m_callbacks.up();
}

}  // namespace taluvar
