#pragma once

#include <array>

#include "app/settings/PaneForm.h"

class QAbstractButton;

namespace taluvar {

class CanopySwitch;
class SettingsSymbol;

// The Privacy pane: whether the model sees this application's windows, and
// the four grants with a way to ask for each or open its settings page.
class PrivacyForm : public PaneForm {
    Q_OBJECT

  public:
    PrivacyForm(SettingsModel& model, KitContext context, QWidget* parent = nullptr);
    void refresh() override;

    [[nodiscard]] CanopySwitch* seeSwitch() const { return m_see; }
    // "Open" when granted, else "Allow", per row in the listed order.
    [[nodiscard]] QAbstractButton* permissionButton(size_t row) const { return m_buttons.at(row); }
    [[nodiscard]] SettingsSymbol* permissionSymbol(size_t row) const { return m_symbols.at(row); }
    [[nodiscard]] QWidget* reopenNote() const { return m_note; }
    [[nodiscard]] QAbstractButton* reopenButton() const { return m_reopen; }
    [[nodiscard]] QAbstractButton* refreshButton() const { return m_refresh; }

  private:
    CanopySwitch* m_see;
    std::array<QAbstractButton*, 4> m_buttons{};
    std::array<SettingsSymbol*, 4> m_symbols{};
    QWidget* m_note;
    QAbstractButton* m_reopen;
    QAbstractButton* m_refresh;
};

}  // namespace taluvar
