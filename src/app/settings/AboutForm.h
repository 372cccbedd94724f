#pragma once

#include "app/settings/PaneForm.h"

namespace taluvar {

class KitLabel;

// The About pane: the mark, the name and the version.
class AboutForm : public PaneForm {
    Q_OBJECT

  public:
    AboutForm(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    void refresh() override {}
    [[nodiscard]] KitLabel* versionLabel() const { return m_version; }

  private:
    KitLabel* m_version;
};

}  // namespace taluvar
