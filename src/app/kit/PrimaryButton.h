#pragma once

#include "app/kit/KitButton.h"

namespace taluvar {

// The main action of a view: white title on the accent gradient, with a
// soft accent shadow.
class PrimaryButton : public KitButton {
    Q_OBJECT

  public:
    PrimaryButton(const QString& title, KitContext context, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace taluvar
