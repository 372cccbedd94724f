#pragma once

#include "app/settings/FormSection.h"

class QAbstractButton;

namespace taluvar {

class CanopySwitch;
class KitLabel;
class SettingsModel;

// The four safety rows, the same on the General and the Safety pane: risky
// actions confirmed, the countdown, consent to Drive, and the fixed stop keys.
class SafetySection : public FormSection {
    Q_OBJECT

  public:
    SafetySection(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    void refresh();

    [[nodiscard]] CanopySwitch* confirmSwitch() const { return m_confirm; }
    [[nodiscard]] CanopySwitch* driveSwitch() const { return m_drive; }
    [[nodiscard]] QAbstractButton* countdownUp() const { return m_up; }
    [[nodiscard]] QAbstractButton* countdownDown() const { return m_down; }
    [[nodiscard]] KitLabel* countdownValue() const { return m_value; }

  private:
    SettingsModel& m_model;
    CanopySwitch* m_confirm;
    CanopySwitch* m_drive;
    QAbstractButton* m_up;
    QAbstractButton* m_down;
    KitLabel* m_value;
};

}  // namespace taluvar
