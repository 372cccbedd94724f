#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"
#include "app/popover/PopoverActions.h"
#include "app/popover/PopoverTexts.h"

class QAbstractButton;
class QLineEdit;

namespace taluvar {

class AppState;
class Keycap;

// The request row: the microphone, the field bound to the state's draft, and
// at its end the send button, the talk key's cap, or nothing. Return and the
// send button hand the draft, as typed, to the state.
class AskField : public QWidget {
    Q_OBJECT

  public:
    static constexpr int rowHeight = 40;

    AskField(AppState& state, const PopoverActions& actions, KitContext context, QWidget* parent = nullptr);

    // Shows the state again.
    void refresh();

    // The field has keyboard focus, which its border shows.
    [[nodiscard]] bool focused() const { return m_focused; }
    [[nodiscard]] popover::SendControl sendControl() const { return m_control; }

    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] QAbstractButton* micButton() const { return m_mic; }
    [[nodiscard]] QAbstractButton* sendButton() const { return m_send; }
    [[nodiscard]] Keycap* keycap() const { return m_keycap; }
    [[nodiscard]] QWidget* row() const { return m_row; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void submit();
    void toggleListening();
    void colourField();

    AppState& m_state;
    const PopoverActions& m_actions;
    KitContext m_context;
    QWidget* m_row;
    QAbstractButton* m_mic;
    QLineEdit* m_field;
    QAbstractButton* m_send;
    Keycap* m_keycap;
    popover::SendControl m_control = popover::SendControl::none;
    bool m_focused = false;
};

}  // namespace taluvar
