#pragma once

#include <QScrollArea>
#include <vector>

#include "app/kit/KitContext.h"

namespace taluvar {

class SettingsModel;

// One pane's form: its sections in a column that scrolls under the window's
// title strip. refresh() shows the state again; the window calls it after
// every change while the pane is shown.
class PaneForm : public QScrollArea {
    Q_OBJECT

  public:
    PaneForm(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    virtual void refresh() = 0;

  protected:
    // Places the sections; called once by each form's constructor.
    void setSections(const std::vector<QWidget*>& sections);

    SettingsModel& m_model;
    KitContext m_context;
};

}  // namespace taluvar
