#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"

class QAbstractButton;

namespace taluvar {

class AppState;
class LinkButton;
class WrappedText;

// The last error on a tinted card, with a dismiss button and, when the error
// has one, the button of its remedy.
class ErrorBanner : public QWidget {
    Q_OBJECT

  public:
    ErrorBanner(AppState& state, KitContext context, QWidget* parent = nullptr);

    // Shows the state again, and hides the banner while there is no error.
    void refresh();

    [[nodiscard]] WrappedText* message() const { return m_message; }
    [[nodiscard]] QAbstractButton* dismissButton() const { return m_dismiss; }
    [[nodiscard]] LinkButton* remedyButton() const { return m_remedy; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppState& m_state;
    KitContext m_context;
    QWidget* m_card;
    WrappedText* m_message;
    QAbstractButton* m_dismiss;
    LinkButton* m_remedy;
};

}  // namespace taluvar
