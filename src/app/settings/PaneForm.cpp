#include "app/settings/PaneForm.h"

#include "app/settings/FormParts.h"

namespace taluvar {

PaneForm::PaneForm(SettingsModel& model, KitContext context, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_context(context) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

void PaneForm::setSections(const std::vector<QWidget*>& sections) {
    QWidget* column = settings::formColumn(sections, this);
    column->setAutoFillBackground(false);
    setWidget(column);
}

}  // namespace taluvar
