#include <QPainterPath>

#include "companion/view/BuddyFigure.h"
#include "companion/view/BuddyShape.h"
#include "companion/view/FigureTransition.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

using BuddyFigureTest = ViewFixture;

TEST(BuddyShape, TheOutlineRunsFromTheTipAroundASquareBodyAndScalesByWidthAlone) {
    QPainterPath path = BuddyShape::path(QRectF(0, 0, 28, 28));
    EXPECT_EQ(path.elementAt(0).x, 3);
    EXPECT_EQ(path.elementAt(0).y, 3);
    QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.left(), 3, 1e-9);
    EXPECT_NEAR(bounds.top(), 3, 1e-9);
    EXPECT_NEAR(bounds.right(), 25.5, 1e-9);
    EXPECT_NEAR(bounds.bottom(), 25.5, 1e-9);
    // The two quadratic curves end where the straight sides begin.
    bool top = false, left = false;
    for (int i = 0; i < path.elementCount(); ++i) {
        QPointF p = path.elementAt(i);
        if (std::abs(p.x() - 14) < 1e-9 && std::abs(p.y() - 6.5) < 1e-9) top = true;
        if (std::abs(p.x() - 6.5) < 1e-9 && std::abs(p.y() - 14) < 1e-9) left = true;
    }
    EXPECT_TRUE(top && left);
    // Symmetric about the diagonal through the tip.
    EXPECT_TRUE(path.contains(QPointF(20, 10)) && path.contains(QPointF(10, 20)));
    EXPECT_FALSE(path.contains(QPointF(24.9, 6.9)));  // the rounded corner
    EXPECT_TRUE(path.contains(QPointF(22, 22)));
    EXPECT_FALSE(path.contains(QPointF(24.5, 24.5)));

    QPainterPath big = BuddyShape::path(QRectF(10, 20, 56, 30));
    QRectF b = big.boundingRect();
    EXPECT_NEAR(b.left(), 10 + 6, 1e-9);
    EXPECT_NEAR(b.top(), 20 + 6, 1e-9);
    EXPECT_NEAR(b.right(), 10 + 51, 1e-9);
    EXPECT_NEAR(b.bottom(), 20 + 51, 1e-9);  // the height 30 is ignored
}

TEST(BuddyFigureRings, ListeningRingsAndTheBurstFollowLevelAndTime) {
    struct Case {
        double level;
        bool reduce;
        BuddyFigure::Ring inner;
        std::optional<BuddyFigure::Ring> outer;
    };
    for (const Case& c : {Case{0, false, {1, 0.55}, BuddyFigure::Ring{1.3, 0.22}},
                          Case{1, false, {1.9, 0.55}, BuddyFigure::Ring{2.6, 0.22}},
                          Case{0, true, {1.3, 0.2}, std::nullopt}, Case{1, true, {1.3, 0.7}, std::nullopt}}) {
        BuddyFigure::Ring inner = BuddyFigure::innerRing(c.level, c.reduce);
        EXPECT_NEAR(inner.scale, c.inner.scale, 1e-12);
        EXPECT_NEAR(inner.opacity, c.inner.opacity, 1e-12);
        auto outer = BuddyFigure::outerRing(c.level, c.reduce);
        ASSERT_EQ(outer.has_value(), c.outer.has_value());
        if (outer) {
            EXPECT_NEAR(outer->scale, c.outer->scale, 1e-12);
        }
    }
    struct Burst {
        std::optional<double> at;
        std::optional<BuddyFigure::Ring> ring;
    };
    for (const Burst& c :
         {Burst{0.0, BuddyFigure::Ring{0.6, 0.5}}, Burst{0.3, BuddyFigure::Ring{1.4, 0.25}},
          Burst{0.6, std::nullopt}, Burst{0.9, std::nullopt}, Burst{std::nullopt, std::nullopt}}) {
        auto ring = BuddyFigure::burstRing(c.at);
        ASSERT_EQ(ring.has_value(), c.ring.has_value());
        if (ring) {
            EXPECT_NEAR(ring->scale, c.ring->scale, 1e-12);
            EXPECT_NEAR(ring->opacity, c.ring->opacity, 1e-12);
        }
    }
}

TEST(BuddyFigureMotion, TheShimmerSweepsEvery1_1SecondsAndBreathingSwellsAndLifts) {
    EXPECT_NEAR(BuddyFigure::shimmerOffset(0), -24, 1e-9);
    EXPECT_NEAR(BuddyFigure::shimmerOffset(0.55), 0, 1e-9);
    EXPECT_NEAR(BuddyFigure::shimmerOffset(1.1 + 0.55), 0, 1e-9);
    QTransform breath = BuddyFigure::breathing(1);
    // The body centre only rises; a point 10 out from it moves 3.5 % further.
    EXPECT_NEAR(breath.map(QPointF(16, 16)).y(), 14.5, 1e-9);
    EXPECT_NEAR(breath.map(QPointF(26, 16)).x(), 16 + 10.35, 1e-9);
    EXPECT_TRUE(BuddyFigure::breathing(0).isIdentity());
}

TEST_F(BuddyFigureTest, EachStateHasItsBodyLayersAndGlow) {
    ViewContext c = context();
    struct Case {
        BuddyState state;
        double accent, stateBody, radius, y;
        Color glow;
    };
    Color canopy = Theme::Palette::canopy(appearance), hold = Theme::Palette::hold(appearance),
          cutaway = Theme::Palette::cutaway(appearance);
    for (const Case& k : {Case{BuddyState::idle, 1, 0, 6, 4, canopy.opacity(0.4)},
                          Case{BuddyState::working, 1, 0, 10, 6, canopy.opacity(0.55)},
                          Case{BuddyState::done, 1, 0, 6, 4, canopy.opacity(0.4)},
                          Case{BuddyState::waiting, 0, 1, 7, 4, hold.opacity(0.45)},
                          Case{BuddyState::paused, 0, 1, 7, 4, hold.opacity(0.45)},
                          Case{BuddyState::error, 0, 1, 6, 4, cutaway.opacity(0.4)}}) {
        BuddyFigure::Layers l = BuddyFigure::layers(k.state, c);
        EXPECT_EQ(l.accentBody, k.accent) << rawValue(k.state);
        EXPECT_EQ(l.stateBody, k.stateBody) << rawValue(k.state);
        EXPECT_EQ(l.glowRadius, k.radius) << rawValue(k.state);
        EXPECT_EQ(l.glowY, k.y) << rawValue(k.state);
        EXPECT_EQ(l.glowColor, qt::color(k.glow)) << rawValue(k.state);
    }
    EXPECT_EQ(BuddyFigure::layers(BuddyState::listening, c).listening, 1);
    EXPECT_EQ(BuddyFigure::layers(BuddyState::thinking, c).shimmer, 1);
}

TEST(FigureTransition, AStateChangeCrossFadesOver0_18Seconds) {
    FigureTransition t(BuddyState::waiting);
    t.update(BuddyState::waiting, 10);
    EXPECT_EQ(t.blend(10), (FigureTransition::Blend{BuddyState::waiting, BuddyState::waiting, 1}));
    t.update(BuddyState::working, 10);
    EXPECT_EQ(t.blend(10).progress, 0);
    EXPECT_NEAR(t.blend(10.09).progress, 0.5, 1e-9);
    EXPECT_EQ(t.blend(10.09).from, BuddyState::waiting);
    EXPECT_EQ(t.blend(10.18), (FigureTransition::Blend{BuddyState::working, BuddyState::working, 1}));
    // A change in mid-fade starts from the state shown most.
    t.update(BuddyState::error, 11);
    t.update(BuddyState::idle, 11.05);
    EXPECT_EQ(t.blend(11.05).from, BuddyState::working);
    EXPECT_EQ(t.blend(11.05).to, BuddyState::idle);
}

// Draws one figure at 1:1 with its grid origin at (30, 30).
QImage drawn(BuddyFigure& figure, const BuddyFigure::Input& input, const ViewContext& c,
             std::optional<FigureTransition::Blend> blend = std::nullopt) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(30, 30);
    figure.paint(p, input, blend.value_or(FigureTransition::Blend{input.state, input.state, 1}), c);
    return image;
}

TEST_F(BuddyFigureTest, TheBodyIsInTheAccentNearTheTipAndNothingIsDrawnFarAway) {
    BuddyFigure figure;
    QImage image = drawn(figure, {BuddyState::idle}, context());
    // Inside the body just below and right of the tip: the light end of the accent gradient.
    QColor body = at(image, 30 + 10, 30 + 10);
    EXPECT_TRUE(near(body, qt::color(Theme::Palette::canopy(appearance)), 30))
        << body.name(QColor::HexArgb).toStdString();
    EXPECT_EQ(body.alpha(), 255);
    // Deeper in, towards the far corner, the dark end.
    QColor deep = at(image, 30 + 22, 30 + 22);
    EXPECT_LT(deep.blue(), body.blue());
    EXPECT_EQ(at(image, 2, 2).alpha(), 0);
    EXPECT_EQ(at(image, 97, 2).alpha(), 0);
    // The white outline runs along the right side of the body.
    QColor edge = at(image, 30 + 25, 30 + 16);
    EXPECT_GT(edge.red(), 200);
    // The glow spreads below the body.
    EXPECT_GT(at(image, 30 + 16, 30 + 33).alpha(), 0);
}

TEST_F(BuddyFigureTest, WaitingIsDrawnInTheHoldColourWithWhitePauseBars) {
    BuddyFigure figure;
    QImage image = drawn(figure, {BuddyState::waiting}, context());
    QColor body = at(image, 30 + 22, 30 + 12);
    EXPECT_GT(body.red(), 200);
    EXPECT_LT(body.blue(), 80);
    // The left bar at (12.7 ... 14.9, 12.5 ... 19.5), the gap between the bars at x 16.
    EXPECT_TRUE(near(at(image, 30 + 13, 30 + 16), Qt::white, 30));
    EXPECT_FALSE(near(at(image, 30 + 16, 30 + 16), Qt::white, 30));
    // Half way through a change to working, both colours mix.
    QImage half = drawn(figure, {BuddyState::working}, context(),
                        FigureTransition::Blend{BuddyState::waiting, BuddyState::working, 0.5});
    QColor mixed = at(half, 30 + 22, 30 + 12);
    EXPECT_GT(mixed.blue(), body.blue() + 40);
    EXPECT_LT(mixed.red(), body.red() - 40);
}

TEST_F(BuddyFigureTest, IncreasedContrastDarkensTheOutlineAndNoCompositorLeavesTheGlowOut) {
    BuddyFigure plain, contrast;
    QImage normal = drawn(plain, {BuddyState::idle}, context());
    options.setIncreaseContrast(true);
    QImage dark = drawn(contrast, {BuddyState::idle}, context());
    // Just outside the white outline, the 2.6-point dark one shows.
    QColor rim = at(dark, 30 + 26, 30 + 16);
    EXPECT_LT(rim.red(), at(normal, 30 + 26, 30 + 16).red());
    options.setIncreaseContrast(false);

    BuddyFigure solid;
    QImage shaped = drawn(solid, {BuddyState::idle}, context(false));
    EXPECT_EQ(at(shaped, 30 + 16, 30 + 33).alpha(), 0);
    EXPECT_EQ(at(shaped, 30 + 16, 30 + 16).alpha(), 255);
}

}  // namespace
}  // namespace taluvar::test
