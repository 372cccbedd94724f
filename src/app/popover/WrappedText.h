#pragma once

#include <QLabel>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "companion/model/Font.h"

namespace taluvar {

// A message shown as it came (an error, a note from the brain): plain text
// in a theme font and colour, wrapped onto as many lines as its width needs,
// and selectable so that it can be copied.
class WrappedText : public QLabel {
    Q_OBJECT

  public:
    WrappedText(const Font& font, ColorToken color, KitContext context, QWidget* parent = nullptr);

    void setColor(ColorToken color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    ColorToken m_color;
};

}  // namespace taluvar
