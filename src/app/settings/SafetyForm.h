#pragma once

#include "app/settings/PaneForm.h"

namespace taluvar {

class SafetySection;

// The Safety pane: the safety rows alone.
class SafetyForm : public PaneForm {
    Q_OBJECT

  public:
    SafetyForm(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    void refresh() override;
    [[nodiscard]] SafetySection* safety() const { return m_safety; }

  private:
    SafetySection* m_safety;
};

}  // namespace taluvar
