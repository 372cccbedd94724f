#include "app/settings/SafetyForm.h"

#include "app/settings/SafetySection.h"

namespace taluvar {

SafetyForm::SafetyForm(SettingsModel& model, KitContext context, QWidget* parent)
    : PaneForm(model, context, parent), m_safety(new SafetySection(model, context)) {
    setSections({m_safety});
}

void SafetyForm::refresh() {
    m_safety->refresh();
}

}  // namespace taluvar
