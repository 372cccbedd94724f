#pragma once

#include "app/settings/PaneForm.h"

class QAbstractButton;
class QComboBox;

namespace taluvar {

class KitLabel;
class ShortcutRecorderButton;

// The Shortcuts pane: the talk shortcut and its mode, a recorder for a custom
// one, the monitor's warning when it cannot be registered, and the fixed keys.
class ShortcutsForm : public PaneForm {
    Q_OBJECT

  public:
    ShortcutsForm(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    void refresh() override;

    [[nodiscard]] QComboBox* talkKeyPicker() const { return m_talkKey; }
    [[nodiscard]] QComboBox* talkModePicker() const { return m_talkMode; }
    [[nodiscard]] ShortcutRecorderButton* recorder() const { return m_recorder; }
    [[nodiscard]] QWidget* conflictRow() const { return m_conflictRow; }
    [[nodiscard]] KitLabel* conflictText() const { return m_conflict; }
    [[nodiscard]] QAbstractButton* useRightOptionButton() const { return m_useRightOption; }

  private:
    QComboBox* m_talkKey;
    QComboBox* m_talkMode;
    ShortcutRecorderButton* m_recorder;
    QWidget* m_conflictRow;
    KitLabel* m_conflict;
    QAbstractButton* m_useRightOption;
};

}  // namespace taluvar
