#pragma once

#include "app/settings/PaneForm.h"

class QComboBox;

namespace taluvar {

class KitLabel;

// The Voice pane: the engine of Live, the microphone's format, and how and in
// which language push-to-talk speech becomes text.
class VoiceForm : public PaneForm {
    Q_OBJECT

  public:
    VoiceForm(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    void refresh() override;

    [[nodiscard]] QComboBox* liveEnginePicker() const { return m_live; }
    [[nodiscard]] KitLabel* liveDescription() const { return m_liveDescription; }
    [[nodiscard]] QComboBox* enginePicker() const { return m_engine; }
    [[nodiscard]] KitLabel* nowLine() const { return m_now; }
    [[nodiscard]] QComboBox* localePicker() const { return m_locale; }

  private:
    QComboBox* m_live;
    KitLabel* m_liveDescription;
    QComboBox* m_engine;
    KitLabel* m_now;
    QComboBox* m_locale;
};

}  // namespace taluvar
