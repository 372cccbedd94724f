#pragma once

#include "app/kit/ColorToken.h"
#include "app/kit/KitButton.h"

namespace taluvar {

// A title alone in the callout style and a colour of the caller's, with no
// background or border.
class LinkButton : public KitButton {
    Q_OBJECT

  public:
    LinkButton(const QString& title, ColorToken color, KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] const ColorToken& color() const { return m_color; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ColorToken m_color;
};

}  // namespace taluvar
