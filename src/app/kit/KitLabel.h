#pragma once

#include <QLabel>
#include <QString>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "companion/model/Font.h"

namespace taluvar {

// A text in a theme font and colour. It is always plain text, so a title or
// note from the brain or the user can never be read as markup. On one line
// (the default) it is cut with an ellipsis when it does not fit; with word
// wrap it takes the height its width needs.
class KitLabel : public QLabel {
    Q_OBJECT

  public:
    KitLabel(const QString& text, const Font& font, ColorToken color, KitContext context,
             QWidget* parent = nullptr);

    void setColor(ColorToken color);
    // The text as drawn at the current width: elided on one line.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    ColorToken m_color;
};

}  // namespace taluvar
