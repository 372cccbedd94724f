#include "companion/view/PaletteAppearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace taluvar {

Color PaletteAppearance::accentColor() const {
    QColor c = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight).toRgb();
    return Color{c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

Appearance PaletteAppearance::appearance() const {
    QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    return window.lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

}  // namespace taluvar
