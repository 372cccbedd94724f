#pragma once

#include <QWidget>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "app/popover/PopoverActions.h"

class QAbstractButton;

namespace taluvar {

class AppState;
class KitLabel;

// The popover's top row: the mark and name, the chosen provider as a chip
// that opens the models pane, the connection's status word with its dot,
// and the settings button.
class PopoverHeader : public QWidget {
    Q_OBJECT

  public:
    PopoverHeader(AppState& state, const PopoverActions& actions, KitContext context,
                  QWidget* parent = nullptr);

    // Shows the state again.
    void refresh();

    [[nodiscard]] QAbstractButton* modelChip() const { return m_chip; }
    // Warns while the chosen provider lacks its key.
    [[nodiscard]] ColorToken chipColor() const;
    [[nodiscard]] QWidget* statusGroup() const { return m_status; }
    [[nodiscard]] KitLabel* statusLabel() const { return m_statusLabel; }
    [[nodiscard]] const ColorToken& statusDot() const { return m_dot; }
    [[nodiscard]] QAbstractButton* settingsButton() const { return m_settings; }

  private:
    AppState& m_state;
    const PopoverActions& m_actions;
    KitContext m_context;
    QAbstractButton* m_chip;
    QWidget* m_status;
    KitLabel* m_statusLabel;
    ColorToken m_dot;
    QAbstractButton* m_settings;
};

}  // namespace taluvar
