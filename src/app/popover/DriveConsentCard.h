#pragma once

#include <QWidget>

#include "app/kit/KitContext.h"

class QAbstractButton;

namespace taluvar {

// The warning that must be accepted before Drive can be chosen, with its
// two buttons; what they do is the owner's.
class DriveConsentCard : public QWidget {
    Q_OBJECT

  public:
    explicit DriveConsentCard(KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] QAbstractButton* enableButton() const { return m_enable; }
    [[nodiscard]] QAbstractButton* cancelButton() const { return m_cancel; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    QAbstractButton* m_enable;
    QAbstractButton* m_cancel;
};

}  // namespace taluvar
