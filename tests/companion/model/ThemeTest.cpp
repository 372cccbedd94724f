#include "companion/model/Theme.h"

#include <gtest/gtest.h>

#include "companion/model/FixedAppearance.h"
#include "companion/model/SettableAccessibilityOptions.h"

using namespace taluvar;

namespace {

void expectColorNear(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.red, expected.red, 1e-12);
    EXPECT_NEAR(actual.green, expected.green, 1e-12);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-12);
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-12);
}

}  // namespace

TEST(ThemeTest, FlightDurationAndArcLiftFollowTheDistance) {
    struct Case {
        double distance, duration, lift;
    };
    for (const Case& c :
         {Case{0, 0.55, 0}, Case{100, 0.55, 22}, Case{495, 0.55, 108.9}, Case{500, 500.0 / 900, 110},
          Case{900, 1.0, 110}, Case{1080, 1.2, 110}, Case{5000, 1.2, 110}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_DOUBLE_EQ(Theme::Buddy::flightDuration(c.distance), c.duration);
        EXPECT_DOUBLE_EQ(Theme::Buddy::arcLift(c.distance), c.lift);
    }
}

TEST(ThemeTest, AccentTokensAreBlendsOfTheCurrentAccent) {
    FixedAppearance appearance(Color{0.2, 0.4, 0.6, 1});
    expectColorNear(Theme::Palette::canopy(appearance), Color{0.2, 0.4, 0.6, 1});
    // Toward white by 0.28: c + (1 - c) × 0.28.
    expectColorNear(Theme::Palette::canopyHi(appearance), Color{0.424, 0.568, 0.712, 1});
    // Toward black by 0.18: c × 0.82.
    expectColorNear(Theme::Palette::canopyDeep(appearance), Color{0.164, 0.328, 0.492, 1});
    expectColorNear(Theme::Palette::canopySoft(appearance), Color{0.2, 0.4, 0.6, 0.14});

    // A new accent shows at the next read, without anything being rebuilt.
    appearance.setAccentColor(Color{1, 0, 0, 1});
    expectColorNear(Theme::Palette::canopyHi(appearance), Color{1, 0.28, 0.28, 1});
    expectColorNear(Theme::Palette::canopyDeep(appearance), Color{0.82, 0, 0, 1});
    expectColorNear(Theme::Palette::canopySoft(appearance), Color{1, 0, 0, 0.14});
}

TEST(ThemeTest, FixedAndSharedColours) {
    for (Appearance look : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(look == Appearance::dark ? "dark" : "light");
        FixedAppearance appearance(FixedAppearance::defaultAccent, look);
        EXPECT_EQ(Theme::Palette::hairlineStrong(appearance), Theme::Palette::ink3(appearance));
        expectColorNear(Theme::Palette::holdDeep(appearance),
                        Theme::Palette::hold(appearance).blended(0.15, Color::black()));
        EXPECT_DOUBLE_EQ(Theme::Palette::materialTint(appearance).alpha, 0.35);
        EXPECT_EQ(Theme::Palette::surface(appearance).alpha, 1);
    }
    expectColorNear(Theme::Palette::stratos, Color{14.0 / 255, 18.0 / 255, 34.0 / 255, 1});
    EXPECT_NEAR(Theme::Palette::stratos.red, 0.0549, 1e-4);

    // Text and surfaces follow the appearance.
    FixedAppearance light(FixedAppearance::defaultAccent, Appearance::light);
    FixedAppearance dark(FixedAppearance::defaultAccent, Appearance::dark);
    EXPECT_NE(Theme::Palette::ink(light), Theme::Palette::ink(dark));
    EXPECT_NE(Theme::Palette::surface(light), Theme::Palette::surface(dark));
}

TEST(ThemeTest, GradientStopsPerState) {
    FixedAppearance appearance(Color{0.2, 0.4, 0.6, 1});
    const std::array<Color, 3> accent = {Theme::Palette::canopyHi(appearance),
                                         Theme::Palette::canopy(appearance),
                                         Theme::Palette::canopyDeep(appearance)};
    const Color hold = Theme::Palette::hold(appearance), red = Theme::Palette::cutaway(appearance);
    for (BuddyState state : allBuddyStates) {
        SCOPED_TRACE(std::string(rawValue(state)));
        auto colors = Theme::Gradient::colors(state, appearance);
        switch (state) {
            case BuddyState::waiting:
            case BuddyState::paused:
                EXPECT_EQ(colors, (std::array<Color, 3>{hold.withAlpha(0.85), hold,
                                                        Theme::Palette::holdDeep(appearance)}));
                break;
            case BuddyState::error:
                EXPECT_EQ(colors, (std::array<Color, 3>{red.withAlpha(0.85), red, red}));
                break;
            default:
                // Done too, though its dot is green.
                EXPECT_EQ(colors, accent);
        }
    }

    LinearGradient body = Theme::Gradient::body(BuddyState::thinking, appearance);
    ASSERT_EQ(body.stops.size(), 3u);
    EXPECT_EQ(body.stops[0], (LinearGradient::Stop{accent[0], 0}));
    EXPECT_EQ(body.stops[1], (LinearGradient::Stop{accent[1], 0.5}));
    EXPECT_EQ(body.stops[2], (LinearGradient::Stop{accent[2], 1}));
    EXPECT_EQ(body.startPoint, (Point{0, 0}));
    EXPECT_EQ(body.endPoint, (Point{1, 1}));

    LinearGradient altitude = Theme::Gradient::altitude(appearance);
    ASSERT_EQ(altitude.stops.size(), 3u);
    EXPECT_DOUBLE_EQ(altitude.stops[0].color.alpha, 0.38);
    EXPECT_DOUBLE_EQ(altitude.stops[1].color.alpha, 0.16);
    EXPECT_EQ(altitude.stops[2].color, Theme::Palette::sky(appearance).opacity(0.10));
    EXPECT_EQ(altitude.startPoint, (Point{0.5, 0}));
    EXPECT_EQ(altitude.endPoint, (Point{0.5, 1}));
}

TEST(ThemeTest, MotionFollowsReduceMotionAtEachRead) {
    SettableAccessibilityOptions options;
    EXPECT_EQ(Theme::Motion::snappy(options), Animation::spring(0.28, 0.82));
    EXPECT_EQ(Theme::Motion::buddy(options), Animation::spring(0.42, 0.72));
    EXPECT_EQ(Theme::Motion::soft(options), Animation::spring(0.55, 0.9));
    EXPECT_EQ(Theme::Motion::pop(options), Animation::spring(0.32, 0.6));

    options.setReduceMotion(true);
    EXPECT_TRUE(Theme::Motion::reduce(options));
    for (const Animation& a : {Theme::Motion::snappy(options), Theme::Motion::buddy(options),
                               Theme::Motion::soft(options), Theme::Motion::pop(options)}) {
        EXPECT_EQ(a.curve, Animation::Curve::easeOut);
        EXPECT_DOUBLE_EQ(a.durationSeconds, 0.2);
    }

    options.setReduceMotion(false);
    EXPECT_EQ(Theme::Motion::snappy(options).curve, Animation::Curve::spring);

    options.setIncreaseContrast(true);
    EXPECT_TRUE(Theme::Accessibility::increaseContrast(options));
    EXPECT_FALSE(Theme::Accessibility::reduceTransparency(options));
    options.setReduceTransparency(true);
    EXPECT_TRUE(Theme::Accessibility::reduceTransparency(options));
}

TEST(ThemeTest, TokensOtherPartsPlaceThingsBy) {
    struct Case {
        const char* name;
        double actual, expected;
    };
    for (const Case& c : {
             Case{"Buddy.size", Theme::Buddy::size, 28},
             Case{"Buddy.tip.x", Theme::Buddy::tip.x, 3},
             Case{"Buddy.tipToCenter.width", Theme::Buddy::tipToCenter.width, 13},
             Case{"Buddy.restOffset.width", Theme::Buddy::restOffset.width, 24},
             Case{"Buddy.restOffset.height", Theme::Buddy::restOffset.height, 20},
             Case{"Buddy.breathPeriod", Theme::Buddy::breathPeriod, 3.6},
             Case{"Buddy.trailStep", Theme::Buddy::trailStep, 0.022},
             Case{"Buddy.trailSamples", static_cast<double>(Theme::Buddy::trailSamples), 12},
             Case{"Buddy.maxTilt", Theme::Buddy::maxTilt, 40},
             Case{"Buddy.pillGap", Theme::Buddy::pillGap, 22},
             Case{"Typography.bubble", Theme::Typography::bubble.size, 13.5},
             Case{"Typography.headline", Theme::Typography::headline.size, 13},
             Case{"Radius.bubble", Theme::Radius::bubble, 14},
             Case{"Space.popoverPadding", Theme::Space::popoverPadding, 14},
             Case{"Duration.base", Theme::Duration::base, 0.24},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(Theme::Typography::label, (Font{12, FontWeight::semibold}));
    EXPECT_EQ(Theme::Typography::mono.design, FontDesign::monospaced);
    EXPECT_TRUE(Theme::Typography::numberStrong.monospacedDigits);
}
