#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace taluvar {

// One key going down in the application while a shortcut is being recorded.
struct RecorderKeyPress {
    std::optional<uint16_t> keyCode;  // portable virtual key code; none for a key without one
    uint64_t flags = 0;               // the event's modifier flags
    bool modifierOnly = false;        // the key is itself a modifier (Shift, Control, Caps Lock, …)
};

// What decides which combination becomes the custom talk shortcut: one click
// arms it, the next combination pressed is handed on as a key code and a
// hot-key modifier mask (command 0x100, shift 0x200, option 0x800, control
// 0x1000). Esc, or a second click, cancels. Main thread only.
class ShortcutRecorder {
  public:
    enum class Outcome {
        passed,     // not recording: the key is the application's
        ignored,    // a modifier going down; still armed
        cancelled,  // Esc: disarmed, nothing recorded
        recorded,   // disarmed, then handed on
        refused,    // no modifier and not a function key: alert, still armed
    };

    explicit ShortcutRecorder(std::function<void(uint32_t keyCode, uint32_t modifiers)> onRecord);

    [[nodiscard]] bool recording() const { return m_recording; }
    void click();
    void startRecording();
    void stopRecording();
    // Called after every start and stop, before onRecord, so a view can
    // follow: remove its key monitor, show the idle title.
    std::function<void()> onStateChanged;

    // While armed every key press is consumed: nothing else in the
    // application receives it.
    Outcome keyDown(const RecorderKeyPress& press);
    [[nodiscard]] static bool consumes(Outcome outcome) { return outcome != Outcome::passed; }

    // The control's title: the prompt while armed, else the current shortcut
    // when there is one, else the invitation to record.
    [[nodiscard]] std::string title(const std::optional<std::string>& currentLabel) const;

  private:
    std::function<void(uint32_t, uint32_t)> m_onRecord;
    bool m_recording = false;
};

}  // namespace taluvar
