#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "app/kit/KitContext.h"
#include "app/state/SettingsPane.h"

namespace taluvar {

// The list of panes down the window's leading side: each with its tinted
// icon tile and title, the shown pane highlighted. A click on a row picks it;
// a click beside the rows picks nothing. Assistive tools see a list whose
// rows are selectable items, the shown pane selected.
class SettingsSidebar : public QWidget {
    Q_OBJECT

  public:
    static constexpr double rowHeight = 30;

    SettingsSidebar(std::function<void(std::optional<SettingsPane>)> pick, KitContext context,
                    QWidget* parent = nullptr);
    void setSelected(SettingsPane pane);
    [[nodiscard]] SettingsPane selected() const { return m_selected; }
    // The row's rectangle, in the sidebar's coordinates.
    [[nodiscard]] QRect rowRect(SettingsPane pane) const;
    [[nodiscard]] std::optional<SettingsPane> paneAt(QPoint point) const;
    // Picks the pane as a click on its row does.
    void pick(SettingsPane pane);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void(std::optional<SettingsPane>)> m_pick;
    KitContext m_context;
    SettingsPane m_selected = SettingsPane::general;
};

}  // namespace taluvar
