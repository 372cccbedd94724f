#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"

class QAbstractButton;

namespace taluvar {

class AppState;
class IconMark;
class Spinner;
class WrappedText;

// The brain's note while there is no connection: a spinner while it may
// still come, or a warning with Retry once the brain cannot be reached.
class BrainProblemCard : public QWidget {
    Q_OBJECT

  public:
    BrainProblemCard(AppState& state, KitContext context, QWidget* parent = nullptr);

    // Shows the state again, and hides the card while there is nothing to say.
    void refresh();

    [[nodiscard]] IconMark* warning() const { return m_warning; }
    [[nodiscard]] Spinner* spinner() const { return m_spinner; }
    [[nodiscard]] WrappedText* note() const { return m_note; }
    [[nodiscard]] QAbstractButton* retryButton() const { return m_retry; }

  private:
    AppState& m_state;
    IconMark* m_warning;
    Spinner* m_spinner;
    WrappedText* m_note;
    QAbstractButton* m_retry;
};

}  // namespace taluvar
