#include "companion/view/FloatingSurface.h"

#include <QPainter>
#include <cstdlib>
#include <cstring>

#include "companion/model/Theme.h"
#include "companion/view/QtTheme.h"
#include "companion/view/SurfaceCache.h"

namespace taluvar {

namespace {

// How much of the window colour each material lets through before the tint;
// with no backdrop blur on X11, thicker than the names suggest so that text
// stays readable over busy windows.
double materialAlpha(Material material) {
    return material == Material::ultraThin ? 0.6 : 0.78;
}

bool solidByEnvironment() {
    const char* value = std::getenv("TALUVAR_SOLID");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

bool FloatingSurface::isSolid(const AccessibilityOptions& options) {
    return Theme::Accessibility::reduceTransparency(options) ||
           Theme::Accessibility::increaseContrast(options) || solidByEnvironment();
}

FloatingSurface::Look FloatingSurface::look(Material material, const ViewContext& context) {
    const AppearanceSource& a = *context.appearance;
    Look look;
    look.solid = isSolid(*context.options) || !context.composited;
    if (look.solid) {
        look.fill = qt::color(Theme::Palette::surface(a));
        look.tint = Qt::transparent;
    } else {
        look.fill = qt::color(Theme::Palette::materialTint(a).withAlpha(materialAlpha(material)));
        look.tint = qt::color(Theme::Palette::materialTint(a));
    }
    if (Theme::Accessibility::increaseContrast(*context.options)) {
        look.border = qt::color(Theme::Palette::ink(a).opacity(0.35));
        look.borderWidth = 1;
    } else {
        look.border = qt::color(Theme::Palette::hairline(a));
        look.borderWidth = 0.5;
    }
    return look;
}

void FloatingSurface::paint(QPainter& painter, const QPainterPath& shape, Material material,
                            const ViewContext& context, SurfaceCache* cache) {
    if (cache != nullptr) return cache->paint(painter, shape, material, context);
    paintBackground(painter, shape, look(material, context), context.composited);
}

void FloatingSurface::paintBackground(QPainter& painter, const QPainterPath& shape, const Look& l,
                                      bool composited) {
    painter.save();
    // Without a compositor every pixel the window shape shows must be opaque, the edge ones too.
    painter.setRenderHint(QPainter::Antialiasing, composited);
    painter.fillPath(shape, l.fill);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!l.solid) painter.fillPath(shape, l.tint);
    QPen pen(l.border, l.borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(shape, pen);
    painter.restore();
}

}  // namespace taluvar
