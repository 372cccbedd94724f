// The first-run illustrations: where the companion stands in each scene,
// the provider chips, the corner brackets and the light colours.
#include <gtest/gtest.h>

#include <QPainter>

#include "OnboardingFixture.h"
#include "app/onboarding/OnboardingArt.h"

namespace taluvar {
namespace {

using test::OnboardingTest;

std::vector<QPointF> points(const QPainterPath& path) {
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i) out.emplace_back(path.elementAt(i));
    return out;
}

TEST(CornerBrackets, FourOpenMarksWithSixteenPointArms) {
    const QPainterPath path = cornerBrackets(QRectF(10, 20, 206, 136));
    const std::vector<QPointF> expected{{26, 20},  {10, 20},  {10, 36},  {200, 20},  {216, 20},  {216, 36},
                                        {26, 156}, {10, 156}, {10, 140}, {200, 156}, {216, 156}, {216, 140}};
    EXPECT_EQ(points(path), expected);
    for (int i = 0; i < path.elementCount(); ++i) EXPECT_EQ(path.elementAt(i).isMoveTo(), i % 3 == 0) << i;
    // A rectangle smaller than two arms gives crossing arms, still the same twelve points.
    const std::vector<QPointF> small{{16, 0},  {0, 0},  {0, 16}, {4, 0},  {20, 0},  {20, 16},
                                     {16, 10}, {0, 10}, {0, -6}, {4, 10}, {20, 10}, {20, -6}};
    EXPECT_EQ(points(cornerBrackets(QRectF(0, 0, 20, 10))), small);
}

TEST(ProviderChips, OnlyTheChosenProvidersChipIsCurrent) {
    EXPECT_EQ(currentChip("OpenAI"), 1u);
    EXPECT_EQ(currentChip("anthropic"), 2u);  // names match ignoring case
    EXPECT_EQ(currentChip("Local"), 4u);
    EXPECT_EQ(currentChip("Demo"), std::nullopt);
    EXPECT_EQ(currentChip("Qwen"), std::nullopt);
    // An unknown name stands for the catalogue's first entry.
    EXPECT_EQ(currentChip("Nobody"), 0u);
}

struct Figure {
    BuddyState state;
    double micLevel;
    QPointF centre;  // where the centre of its frame lands
    double scale;
    friend bool operator==(const Figure&, const Figure&) = default;
};

std::ostream& operator<<(std::ostream& out, const Figure& f) {
    return out << rawValue(f.state) << " mic " << f.micLevel << " at " << f.centre.x() << "," << f.centre.y()
               << " x" << f.scale;
}

struct Drawn {
    std::vector<Figure> figures;
    std::vector<QRectF> surfaces;
    QImage image;
};

Drawn draw(OnboardingPage page, bool replied, const std::string& provider, const AppearanceSource& appearance,
           const AccessibilityOptions& options) {
    Drawn drawn;
    CompanionArt companion;
    companion.figure = [&drawn](QPainter& p, BuddyState state, double mic, const KitContext& c) {
        EXPECT_EQ(c.appearance->appearance(), Appearance::light);
        const QTransform t = p.transform();
        const QPointF centre = t.map(QPointF(14, 14));
        drawn.figures.push_back({state, mic,
                                 QPointF(std::round(centre.x() * 10) / 10, std::round(centre.y() * 10) / 10),
                                 std::round(t.m11() * 100) / 100});
    };
    companion.surface = [&drawn](QPainter& p, const QPainterPath& shape, const KitContext&) {
        drawn.surfaces.push_back(p.transform().mapRect(shape.boundingRect()));
        p.fillPath(shape, Qt::white);
    };
    const QRectF slot(0, 0, 540, OnboardingArt::slotHeight(page));
    drawn.image = QImage(slot.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    drawn.image.fill(Qt::transparent);
    QPainter painter(&drawn.image);
    OnboardingArt::paintScene(painter, slot, page, replied, provider, companion,
                              KitContext{&appearance, &options});
    return drawn;
}

TEST(OnboardingArt, EachSceneHasItsCompanionInPlace) {
    test::KitFixture kit;
    struct Case {
        OnboardingPage page;
        Figure figure;
    };
    const Case cases[] = {
        {OnboardingPage::microphone, {BuddyState::listening, 0.5, {270, 100}, 2.2}},
        {OnboardingPage::screen, {BuddyState::idle, 0, {364, 152}, 1.6}},
        {OnboardingPage::accessibility, {BuddyState::working, 0, {320.8, 130.8}, 1.6}},
        {OnboardingPage::model, {BuddyState::thinking, 0, {270, 130}, 1.8}},
        {OnboardingPage::tryIt, {BuddyState::working, 0, {328, 128}, 1.6}},
        {OnboardingPage::sayHi, {BuddyState::listening, 0.4, {270, 130}, 2.4}},
    };
    for (const Case& c : cases) {
        Drawn drawn = draw(c.page, false, "OpenAI", kit.appearance, kit.options);
        ASSERT_EQ(drawn.figures.size(), 1u);
        EXPECT_EQ(drawn.figures[0], c.figure);
        EXPECT_TRUE(drawn.surfaces.empty());
    }
}

TEST(OnboardingArt, TheGreetingsBubbleShowsOnlyWhenReplied) {
    test::KitFixture kit;
    const Drawn quiet = draw(OnboardingPage::sayHi, false, "", kit.appearance, kit.options);
    const Drawn replied = draw(OnboardingPage::sayHi, true, "", kit.appearance, kit.options);
    EXPECT_TRUE(quiet.surfaces.empty());
    ASSERT_EQ(replied.surfaces.size(), 1u);
    const QRectF bubble = replied.surfaces[0];
    EXPECT_NEAR(bubble.center().y(), 130 - 6, 0.5);
    // It stays inside the window even when its text is wide.
    EXPECT_LE(bubble.right(), 540);
    EXPECT_GT(bubble.left(), 270);
    EXPECT_NE(quiet.image, replied.image);
}

TEST(OnboardingArt, TheCurrentChipIsOpaqueWithAnAccentBorder) {
    test::KitFixture kit;
    const Drawn openai = draw(OnboardingPage::model, false, "OpenAI", kit.appearance, kit.options);
    const Drawn demo = draw(OnboardingPage::model, false, "Demo", kit.appearance, kit.options);
    // The top edge of the "OpenAI" chip, 28 high around (270 - 55, 80 + 14).
    const QColor edge = QColor::fromRgba(openai.image.pixel(215, 80));
    EXPECT_GT(edge.blue(), edge.red() + 80);
    const QColor plain = QColor::fromRgba(demo.image.pixel(215, 80));
    EXPECT_LT(std::abs(plain.blue() - plain.red()), 60);
    // Inside the chip: white, fully opaque only when current.
    EXPECT_GT(QColor::fromRgba(openai.image.pixel(200, 94)).alpha(),
              QColor::fromRgba(demo.image.pixel(200, 94)).alpha());
}

TEST(OnboardingArt, ScenesAreDrawnLightInTheDarkAppearance) {
    test::KitFixture light;
    test::KitFixture dark;
    dark.appearance.setAppearance(Appearance::dark);
    for (OnboardingPage page : allOnboardingPages) {
        const Drawn a = draw(page, true, "OpenAI", light.appearance, light.options);
        const Drawn b = draw(page, true, "OpenAI", dark.appearance, dark.options);
        EXPECT_EQ(a.image, b.image) << rawValue(page);
    }
}

TEST_F(OnboardingTest, TheSlotFollowsThePageAndTheChosenProvider) {
    make().settings().setProvider("OpenAI");
    OnboardingView& v = openAt(OnboardingPage::model);
    EXPECT_EQ(v.art()->geometry(), QRect(0, 0, 540, 160));
    EXPECT_TRUE(v.art()->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage before = test::rendered(*v.art());
    state->settings().setProvider("Demo");
    EXPECT_NE(test::rendered(*v.art()), before);
}

}  // namespace
}  // namespace taluvar
