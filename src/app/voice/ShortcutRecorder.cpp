#include "app/voice/ShortcutRecorder.h"

#include "app/state/TalkKey.h"
#include "core/commands/Keys.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

ShortcutRecorder::ShortcutRecorder(std::function<void(uint32_t, uint32_t)> onRecord)
    : m_onRecord(std::move(onRecord)) {}

void ShortcutRecorder::click() {
    if (m_recording) {
        stopRecording();
    } else {
        startRecording();
    }
}

void ShortcutRecorder::startRecording() {
    m_recording = true;
    if (onStateChanged) onStateChanged();
}

void ShortcutRecorder::stopRecording() {
    m_recording = false;
    if (onStateChanged) onStateChanged();
}

ShortcutRecorder::Outcome ShortcutRecorder::keyDown(const RecorderKeyPress& press) {
    if (!m_recording) return Outcome::passed;
    if (press.keyCode == Keys::escapeKeyCode) {
        stopRecording();
        return Outcome::cancelled;
    }
    // Modifier keys change the flags; only the key they go with is recorded.
    if (press.modifierOnly) return Outcome::ignored;
    const uint32_t mask = TalkKeys::carbonModifiers(press.flags & 0xFFFF0000u);
    if (!press.keyCode || (mask == 0 && !TalkKeys::isFunctionKey(*press.keyCode))) return Outcome::refused;
    // Disarmed first, so the key's own repeats reach the application again.
    stopRecording();
    if (m_onRecord) m_onRecord(*press.keyCode, mask);
    return Outcome::recorded;
}

std::string ShortcutRecorder::title(const std::optional<std::string>& currentLabel) const {
    if (m_recording) return L("Press shortcut… (Esc to cancel)");
    if (currentLabel) return *currentLabel;
    return L("Record shortcut…");
}

}  // namespace taluvar
