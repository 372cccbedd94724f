#pragma once

#include <QImage>
#include <QWidget>

#include "app/kit/KitContext.h"
#include "app/kit/KitTheme.h"
#include "companion/model/FixedAppearance.h"
#include "companion/model/SettableAccessibilityOptions.h"

namespace taluvar::test {

// The appearance and display options the controls under test draw with.
struct KitFixture {
    FixedAppearance appearance;
    SettableAccessibilityOptions options;
    [[nodiscard]] KitContext context() const { return KitContext{&appearance, &options}; }
};

// What a widget draws, at its current size.
inline QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace taluvar::test
