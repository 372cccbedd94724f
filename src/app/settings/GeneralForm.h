#pragma once

#include "app/settings/PaneForm.h"

class QAbstractButton;
class QComboBox;
class QSlider;

namespace taluvar {

class CanopySwitch;
class KitLabel;
class ModeSegments;
class SafetySection;
class StatusDot;

// The General pane: language, behaviour, the safety rows and the brain's state.
class GeneralForm : public PaneForm {
    Q_OBJECT

  public:
    GeneralForm(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    void refresh() override;

    [[nodiscard]] QComboBox* languagePicker() const { return m_language; }
    [[nodiscard]] ModeSegments* modeSegments() const { return m_mode; }
    [[nodiscard]] QSlider* speedSlider() const { return m_speed; }
    [[nodiscard]] CanopySwitch* buddySwitch() const { return m_buddy; }
    [[nodiscard]] CanopySwitch* followSwitch() const { return m_follow; }
    [[nodiscard]] SafetySection* safety() const { return m_safety; }
    [[nodiscard]] StatusDot* statusDot() const { return m_status; }
    [[nodiscard]] QAbstractButton* retryButton() const { return m_retry; }
    [[nodiscard]] KitLabel* modelLine() const { return m_modelLine; }
    [[nodiscard]] QAbstractButton* configureButton() const { return m_configure; }

  private:
    QComboBox* m_language;
    ModeSegments* m_mode;
    QSlider* m_speed;
    CanopySwitch* m_buddy;
    CanopySwitch* m_follow;
    SafetySection* m_safety;
    StatusDot* m_status;
    QAbstractButton* m_retry;
    KitLabel* m_modelLine;
    QAbstractButton* m_configure;
};

}  // namespace taluvar
