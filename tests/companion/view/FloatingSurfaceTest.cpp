#include <QPainterPath>

#include "companion/view/FloatingSurface.h"
#include "companion/view/SurfaceCache.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

using FloatingSurfaceTest = ViewFixture;

TEST_F(FloatingSurfaceTest, OnlyTheExactValueOneOfTheVariableMakesSurfacesSolid) {
    struct Case {
        std::optional<std::string> value;
        bool solid;
    };
    for (const Case& c : {Case{"1", true}, Case{"01", false}, Case{"true", false}, Case{"yes", false},
                          Case{"0", false}, Case{"", false}, Case{std::nullopt, false}}) {
        ScopedEnv solid("TALUVAR_SOLID", c.value);
        EXPECT_EQ(FloatingSurface::isSolid(options), c.solid) << c.value.value_or("(unset)");
        EXPECT_EQ(FloatingSurface::look(Material::ultraThin, context()).solid, c.solid);
    }
}

TEST_F(FloatingSurfaceTest, ContrastAndTransparencyOptionsMakeItSolidWithTheirOwnBorders) {
    FloatingSurface::Look plain = FloatingSurface::look(Material::regular, context());
    EXPECT_FALSE(plain.solid);
    EXPECT_EQ(plain.tint, qt::color(Theme::Palette::materialTint(appearance)));
    EXPECT_EQ(plain.border, qt::color(Theme::Palette::hairline(appearance)));
    EXPECT_EQ(plain.borderWidth, 0.5);

    options.setReduceTransparency(true);
    FloatingSurface::Look reduced = FloatingSurface::look(Material::regular, context());
    EXPECT_TRUE(reduced.solid);
    EXPECT_EQ(reduced.fill, qt::color(Theme::Palette::surface(appearance)));
    EXPECT_EQ(reduced.border, qt::color(Theme::Palette::hairline(appearance)));
    EXPECT_EQ(reduced.borderWidth, 0.5);

    options.setReduceTransparency(false);
    options.setIncreaseContrast(true);
    FloatingSurface::Look contrast = FloatingSurface::look(Material::regular, context());
    EXPECT_TRUE(contrast.solid);
    EXPECT_EQ(contrast.border, qt::color(Theme::Palette::ink(appearance).opacity(0.35)));
    EXPECT_EQ(contrast.borderWidth, 1);

    // The material has no effect once solid; without a compositor it is solid too.
    options.setIncreaseContrast(false);
    ScopedEnv solid("TALUVAR_SOLID", "1");
    EXPECT_EQ(FloatingSurface::look(Material::ultraThin, context()),
              FloatingSurface::look(Material::regular, context()));
    EXPECT_TRUE(FloatingSurface::look(Material::regular, context(false)).solid);
}

TEST_F(FloatingSurfaceTest, ASolidSurfaceIsOpaqueInTheSurfaceColourAndATranslucentOneShowsThrough) {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(20, 20, 120, 26), 13, 13);
    auto render = [&](bool solid) {
        ScopedEnv variable("TALUVAR_SOLID", solid ? std::optional<std::string>("1") : std::nullopt);
        QImage image = canvas(160, 80);
        QPainter p(&image);
        SurfaceCache shadows;
        FloatingSurface::paint(p, capsule, Material::ultraThin, context(), &shadows);
        return image;
    };
    QImage solid = render(true);
    EXPECT_TRUE(near(at(solid, 80, 33), qt::color(Theme::Palette::surface(appearance)), 2));
    EXPECT_EQ(at(solid, 80, 33).alpha(), 255);
    QImage glass = render(false);
    EXPECT_LT(at(glass, 80, 33).alpha(), 255);
    EXPECT_GT(at(glass, 80, 33).alpha(), 128);
    // The wide shadow falls below the capsule; nothing is drawn far from it.
    EXPECT_GT(at(glass, 80, 50).alpha(), 0);
    EXPECT_EQ(at(glass, 2, 2).alpha(), 0);
}

TEST_F(FloatingSurfaceTest, WithoutACompositorThereAreNoShadows) {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(20, 20, 120, 26), 13, 13);
    QImage image = canvas(160, 80);
    QPainter p(&image);
    SurfaceCache shadows;
    FloatingSurface::paint(p, capsule, Material::ultraThin, context(false), &shadows);
    p.end();
    EXPECT_EQ(at(image, 80, 33).alpha(), 255);
    EXPECT_EQ(at(image, 80, 52).alpha(), 0);
}

}  // namespace
}  // namespace taluvar::test
