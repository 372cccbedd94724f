#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <string_view>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"

class QPainter;

namespace taluvar {

// The icons of the settings window, as line art or filled shapes, known by
// the symbol names the panes are described with ("gearshape.fill", "cpu",
// "checkmark.circle.fill", "eye", ...). An unknown name draws nothing.
class SettingsSymbol : public QWidget {
    Q_OBJECT

  public:
    SettingsSymbol(std::string_view name, double side, ColorToken color, KitContext context,
                   QWidget* parent = nullptr);

    void setSymbol(std::string_view name, ColorToken color);
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] QSize sizeHint() const override;

    // Draws the symbol filling `box`.
    static void draw(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string m_name;
    double m_side;
    ColorToken m_color;
    KitContext m_context;
};

}  // namespace taluvar
