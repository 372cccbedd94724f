#include "app/settings/PrivacyForm.h"

#include <QVBoxLayout>

#include "app/kit/CanopySwitch.h"
#include "app/kit/KitLabel.h"
#include "app/kit/KitTheme.h"
#include "app/kit/SecondaryButton.h"
#include "app/settings/FormParts.h"
#include "app/settings/FormSection.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsSymbol.h"
#include "companion/model/Theme.h"

namespace taluvar {

PrivacyForm::PrivacyForm(SettingsModel& model, KitContext context, QWidget* parent)
    : PaneForm(model, context, parent) {
    AppState& state = model.state();
    auto* sees = new FormSection("What the model sees", context);
    m_see = new CanopySwitch(kit::text("Let the model see Noravel"),
                             Binding<bool>{[&state] { return state.settings().letModelSeeTaluvar(); },
                                           [&state](bool on) { state.settings().setLetModelSeeTaluvar(on); }},
                             context);
    sees->addWide(m_see);
    sees->addWide(settings::caption(
        kit::text("Off: the buddy, pills and popover are hidden from screen capture."), context));

    auto* permissions = new FormSection("Permissions", context);
    std::vector<SettingsModel::PermissionRow> rows = model.permissionRows();
    for (size_t i = 0; i < rows.size() && i < m_buttons.size(); ++i) {
        m_symbols[i] = new SettingsSymbol("circle", 14, Theme::Palette::ink3, context);
        m_buttons[i] = new SecondaryButton(kit::text("Allow"), context);
        QObject::connect(m_buttons[i], &QAbstractButton::clicked, this, [this, i] {
            SettingsModel::PermissionRow row = m_model.permissionRows()[i];
            if (row.granted)
                m_model.openPermission(row.anchor);
            else
                m_model.requestPermission(row.anchor);
        });
        permissions->addRow(kit::qstring(rows[i].title), settings::hbox({m_symbols[i], m_buttons[i]}, 6));
    }

    m_note = new QWidget;
    auto* column = new QVBoxLayout(m_note);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(6);
    column->addWidget(settings::caption(
        kit::text(
            "Screen Recording and Input Monitoring take effect after reopening Noravel. If a permission "
            "still shows as missing, check the desktop's privacy settings and reopen Noravel."),
        context));
    m_reopen = new SecondaryButton(kit::text("Reopen Noravel"), context);
    m_refresh = new SecondaryButton(kit::text("Refresh"), context);
    QObject::connect(m_reopen, &QAbstractButton::clicked, this, [this] { m_model.state().reopenApp(true); });
    QObject::connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_model.perms().refresh(); });
    column->addWidget(settings::hbox({m_reopen, m_refresh}, 8, true));
    permissions->addWide(m_note);

    setSections({sees, permissions});
    refresh();
}

void PrivacyForm::refresh() {
    m_see->refresh();
    std::vector<SettingsModel::PermissionRow> rows = m_model.permissionRows();
    for (size_t i = 0; i < rows.size() && i < m_buttons.size(); ++i) {
        m_symbols[i]->setSymbol(
            rows[i].granted ? "checkmark.circle.fill" : "circle",
            rows[i].granted ? ColorToken(Theme::Palette::landed) : ColorToken(Theme::Palette::ink3));
        // Read out as the first-run page words a grant; the empty circle says nothing the button does not.
        m_symbols[i]->setAccessibleName(rows[i].granted ? kit::text("Done") : QString());
        m_buttons[i]->setText(kit::text(rows[i].granted ? "Open" : "Allow"));
        m_buttons[i]->updateGeometry();
    }
    // The note's row, not only the note, goes with it.
    m_note->parentWidget()->setVisible(m_model.showsReopenNote());
}

}  // namespace taluvar
