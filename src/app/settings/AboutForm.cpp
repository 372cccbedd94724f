#include "app/settings/AboutForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/DropMark.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/settings/FormParts.h"
#include "app/settings/FormSection.h"
#include "app/settings/SettingsModel.h"
#include "companion/model/Theme.h"

namespace taluvar {

AboutForm::AboutForm(SettingsModel& model, KitContext context, QWidget* parent)
    : PaneForm(model, context, parent) {
    auto* section = new FormSection("", context);
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(
        settings::label(QStringLiteral("Noravel"), Theme::Typography::title, Theme::Palette::ink, context));
    m_version = settings::label(kit::qstring(SettingsModel::versionLine()), Theme::Typography::callout,
                                Theme::Palette::ink2, context);
    column->addWidget(m_version);
    section->addWide(settings::hbox({new DropMark(36, context), texts}, 12, true));
    setSections({section});
}

}  // namespace taluvar
