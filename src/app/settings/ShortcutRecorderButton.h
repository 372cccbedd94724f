#pragma once

#include <QPushButton>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/voice/ShortcutRecorder.h"

class QKeyEvent;

namespace taluvar {

// The button that records the custom talk shortcut. While armed it takes
// every key press of the application, so no other control or shortcut sees
// it, and hands the first valid combination to onRecord.
class ShortcutRecorderButton : public QPushButton {
    Q_OBJECT

  public:
    // The desktop's portable code for a key event's native scan code; without
    // one, keys are known by their Qt key.
    using ScanCodes = std::function<std::optional<uint16_t>(uint32_t scanCode)>;

    ShortcutRecorderButton(std::optional<std::string> currentLabel,
                           std::function<void(uint32_t keyCode, uint32_t modifiers)> onRecord,
                           ScanCodes scanCodes = {}, QWidget* parent = nullptr);
    ~ShortcutRecorderButton() override;

    void setCurrentLabel(std::optional<std::string> label);
    [[nodiscard]] bool recording() const { return m_recorder.recording(); }
    void startRecording();
    void stopRecording();
    // What a refused combination sounds like; the system alert when unset.
    std::function<void()> alert;

    // The portable code and modifier flags of a key event, as recorded.
    [[nodiscard]] static RecorderKeyPress keyPress(const QKeyEvent& event, const ScanCodes& scanCodes);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void follow();
    void refresh();

    ShortcutRecorder m_recorder;
    std::optional<std::string> m_currentLabel;
    ScanCodes m_scanCodes;
    bool m_filtering = false;
};

}  // namespace taluvar
