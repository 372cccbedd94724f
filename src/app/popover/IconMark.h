#pragma once

#include <QWidget>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "app/kit/Symbol.h"

namespace taluvar {

// An icon that is not a button, centred in a fixed frame.
class IconMark : public QWidget {
    Q_OBJECT

  public:
    IconMark(Symbol icon, double fontSize, FontWeight weight, ColorToken color, QSize frame,
             KitContext context, QWidget* parent = nullptr);

    [[nodiscard]] Symbol icon() const { return m_icon; }
    [[nodiscard]] QSize sizeHint() const override { return size(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    KitContext m_context;
    Symbol m_icon;
    double m_fontSize;
    FontWeight m_weight;
    ColorToken m_color;
};

}  // namespace taluvar
