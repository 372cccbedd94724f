#pragma once

#include "app/kit/KitButton.h"

namespace taluvar {

// An ordinary action: the title on the surface colour with a hairline border.
class SecondaryButton : public KitButton {
    Q_OBJECT

  public:
    SecondaryButton(const QString& title, KitContext context, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace taluvar
