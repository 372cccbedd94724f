#include "app/kit/StepGlyph.h"

#include <gtest/gtest.h>

#include <numbers>

#include "app/KitFixture.h"
#include "companion/model/Theme.h"

using namespace taluvar;
using taluvar::test::KitFixture;

namespace {
double dotAlpha(const StepGlyph::Look& look) {
    return look.dot ? look.dot->alpha : -1;
}
}  // namespace

TEST(StepGlyph, EachStatusDrawsItsShape) {
    KitFixture f;
    const auto& a = f.appearance;
    auto done = StepGlyph::look(StepGlyph::Status::done, 0, false, f.context());
    EXPECT_EQ(done.disc, Theme::Palette::canopySoft(a));
    EXPECT_EQ(done.mark, Symbol::checkmark);
    EXPECT_EQ(done.markColor, Theme::Palette::canopy(a));
    EXPECT_EQ(done.markSize, 7.5);
    EXPECT_FALSE(done.ring);

    auto waiting = StepGlyph::look(StepGlyph::Status::waiting, 0, false, f.context());
    EXPECT_FALSE(waiting.disc);
    EXPECT_EQ(waiting.ring, Theme::Palette::hold(a));
    EXPECT_EQ(waiting.ringWidth, 2);
    EXPECT_EQ(waiting.ringInset, 2);

    auto todo = StepGlyph::look(StepGlyph::Status::todo, 0, false, f.context());
    EXPECT_EQ(todo.ring, Theme::Palette::ink3(a));
    EXPECT_EQ(todo.ringWidth, 1);
    EXPECT_EQ(todo.ringInset, 1.5);

    auto failed = StepGlyph::look(StepGlyph::Status::failed, 0, false, f.context());
    EXPECT_EQ(failed.disc, Theme::Palette::cutaway(a).opacity(0.14));
    EXPECT_EQ(failed.mark, Symbol::xmark);
    EXPECT_EQ(failed.markColor, Theme::Palette::cutaway(a));
    EXPECT_EQ(failed.markSize, 7);
}

TEST(StepGlyph, ActiveDotPulsesWithTheTimeItIsGiven) {
    KitFixture f;
    auto at = [&](double t) { return StepGlyph::look(StepGlyph::Status::active, t, false, f.context()); };
    EXPECT_DOUBLE_EQ(dotAlpha(at(0)), 1);
    EXPECT_NEAR(dotAlpha(at(std::numbers::pi / 4)), 0, 1e-12);
    EXPECT_NEAR(dotAlpha(at(std::numbers::pi / 8)), 0.5, 1e-12);
    EXPECT_NEAR(dotAlpha(at(std::numbers::pi / 2)), 1, 1e-12);  // one period: 2π/4
    EXPECT_EQ(at(0.7), at(0.7));
    EXPECT_EQ(at(0).disc, Theme::Palette::canopySoft(f.appearance));

    f.options.setReduceMotion(true);
    for (double t : {0.0, 0.4, std::numbers::pi / 4, 12.3}) EXPECT_DOUBLE_EQ(dotAlpha(at(t)), 1) << t;
}

TEST(StepGlyph, ProminentRowsTurnDoneAndActiveWhiteButNotFailed) {
    KitFixture f;
    auto done = StepGlyph::look(StepGlyph::Status::done, 0, true, f.context());
    EXPECT_EQ(done.disc, Color::white(0.25));
    EXPECT_EQ(done.markColor, Color::white());
    auto active = StepGlyph::look(StepGlyph::Status::active, 0, true, f.context());
    EXPECT_EQ(active.disc, Color::white(0.25));
    EXPECT_EQ(active.dot, Color::white());
    EXPECT_EQ(StepGlyph::look(StepGlyph::Status::failed, 0, true, f.context()),
              StepGlyph::look(StepGlyph::Status::failed, 0, false, f.context()));
}

TEST(StepGlyph, SameTimeDrawsTheSamePixels) {
    KitFixture f;
    StepGlyph glyph(StepGlyph::Status::active, 0.3, f.context());
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    QImage first = test::rendered(glyph);
    QImage second = test::rendered(glyph);
    EXPECT_EQ(first, second);
    // Fully transparent dot: only the soft disc at the centre.
    glyph.setTime(std::numbers::pi / 4);
    QImage faded = test::rendered(glyph);
    EXPECT_NE(faded, first);
    glyph.setTime(0);
    EXPECT_GT(qAlpha(test::rendered(glyph).pixel(8, 8)), 200);
    EXPECT_LT(qAlpha(faded.pixel(8, 8)), 60);
}
