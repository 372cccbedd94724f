#pragma once

#include <QWidget>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "app/popover/PopoverActions.h"

class QAbstractButton;

namespace taluvar {

class AppState;
class CanopySwitch;
class KitLabel;
class WrappedText;

// The "Continuous voice" row: a round Live button, the title with its Live
// badge, a caption and a switch, with the last Live failure under it once
// Live is off. Both controls only ask for Live; they show what the state says.
class LiveToggle : public QWidget {
    Q_OBJECT

  public:
    LiveToggle(AppState& state, const PopoverActions& actions, KitContext context, QWidget* parent = nullptr);

    // Shows the state again.
    void refresh();

    // The button's symbol: white on the lit button, red after a failure.
    [[nodiscard]] ColorToken symbolColor() const;
    // The button and the badge are filled while Live is on.
    [[nodiscard]] bool lit() const;

    [[nodiscard]] QAbstractButton* liveButton() const { return m_button; }
    [[nodiscard]] QWidget* badge() const { return m_badge; }
    [[nodiscard]] KitLabel* caption() const { return m_caption; }
    [[nodiscard]] CanopySwitch* liveSwitch() const { return m_switch; }
    [[nodiscard]] QWidget* errorLine() const { return m_errorLine; }
    [[nodiscard]] WrappedText* errorText() const { return m_error; }
    [[nodiscard]] QAbstractButton* errorDismiss() const { return m_dismiss; }

  private:
    void requestLive(bool on);

    AppState& m_state;
    const PopoverActions& m_actions;
    KitContext m_context;
    QAbstractButton* m_button;
    QWidget* m_badge;
    KitLabel* m_caption;
    CanopySwitch* m_switch;
    QWidget* m_errorLine;
    WrappedText* m_error;
    QAbstractButton* m_dismiss;
};

}  // namespace taluvar
