#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"
#include "app/popover/PopoverActions.h"

class QAbstractButton;

namespace taluvar {

// History and Settings on the left, Quit on the right.
class PopoverFooter : public QWidget {
    Q_OBJECT

  public:
    PopoverFooter(const PopoverActions& actions, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] QAbstractButton* historyButton() const { return m_history; }
    [[nodiscard]] QAbstractButton* settingsButton() const { return m_settings; }
    [[nodiscard]] QAbstractButton* quitButton() const { return m_quit; }

  private:
    QAbstractButton* m_history;
    QAbstractButton* m_settings;
    QAbstractButton* m_quit;
};

}  // namespace taluvar
