#include <QFontMetricsF>
#include <algorithm>

#include "companion/model/ManualMediaClock.h"
#include "companion/model/RecordingAnnouncements.h"
#include "companion/view/AnimationCurve.h"
#include "companion/view/ConfirmPill.h"
#include "companion/view/InkView.h"
#include "companion/view/LabelPill.h"
#include "companion/view/OverlayRootView.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

// A buddy on a manual clock whose tip the test puts where it wants.
class OverlayRootViewTest : public ViewFixture {
  protected:
    OverlayRootViewTest()
        : clock(100), model(BuddyModel::Services{clock, options, announcements, nullptr, Point{0, 0}}) {
        model.setFollowPointer(false);
    }

    // Puts the tip at `tip` with the reduce-motion jump, then steps once.
    void placeAt(Point tip) {
        options.setReduceMotion(true);
        model.fly(tip);
        options.setReduceMotion(false);
        step();
    }
    void step(double seconds = 1.0 / 60) {
        clock.advance(seconds);
        model.advance(Point{5000, 5000}, clock.now());
    }

    QImage render(OverlayRootView& root, QSize size, bool composited = true) {
        QImage image = canvas(size.width(), size.height());
        QPainter p(&image);
        root.paint(p, QRectF(QPointF(0, 0), QSizeF(size)), context(composited));
        return image;
    }

    ManualMediaClock clock;
    RecordingAnnouncements announcements;
    BuddyModel model;
};

TEST(OverlayRootGeometry, TheFigureIsDrawnWithinSixtyPointsOfTheDisplay) {
    QSizeF display(1440, 900);
    struct Case {
        QPointF tip;
        bool near;
    };
    for (const Case& c : {Case{{-50, 100}, true}, Case{{-60, 100}, true}, Case{{-61, 100}, false},
                          Case{{1499, 100}, true}, Case{{1500, 100}, false}, Case{{100, -60}, true},
                          Case{{100, 960}, false}, Case{{720, 450}, true}}) {
        EXPECT_EQ(OverlayRootView::isNear(c.tip, display), c.near) << c.tip.x() << "," << c.tip.y();
    }
}

TEST(OverlayRootGeometry, TheBubbleGoesLeftOnlyWhenItWouldPassTheRightEdge) {
    struct Case {
        double centreX;
        bool tailOnLeft;
        double frameX;
    };
    for (const Case& c : {Case{1200, false, 1052}, Case{1176, true, 1324}, Case{100, true, 248}}) {
        auto placement = OverlayRootView::bubblePlacement(QPointF(c.centreX, 300), 1440);
        EXPECT_EQ(placement.tailOnLeft, c.tailOnLeft) << c.centreX;
        EXPECT_EQ(placement.frameCentre, QPointF(c.frameX, 300)) << c.centreX;
    }
    // The bubble keeps 16 points from the figure's centre on its side, centred on its height.
    QSizeF size(248, 40);
    EXPECT_EQ(OverlayRootView::bubbleRect({true, QPointF(248, 300)}, size), QRectF(116, 280, 248, 40));
    EXPECT_EQ(OverlayRootView::bubbleRect({false, QPointF(1052, 300)}, size),
              QRectF(1184 - 248, 280, 248, 40));
    EXPECT_EQ(OverlayRootView::pillCentre(QPointF(100, 100)), QPointF(100, 137));
}

TEST(OverlayRootGeometry, TheRippleGrowsAndFades) {
    struct Case {
        double p, scale, opacity;
    };
    for (const Case& c : {Case{0, 0.4, 0.7}, Case{0.5, 1.0, 0.35}, Case{1, 1.6, 0}, Case{1.2, 1.84, 0}}) {
        auto r = OverlayRootView::ripple(QPointF(), c.p);
        EXPECT_NEAR(r.scale, c.scale, 1e-12);
        EXPECT_NEAR(r.opacity, c.opacity, 1e-12);
    }
}

TEST(OverlayRootGeometry, TheFigureSitsWithItsTipOnTheModelsTipAndTurnsAboutItsBody) {
    BuddyModel::Pose pose;
    pose.tip = Point{500, 300};
    QTransform t = OverlayRootView::figureTransform(pose, QPointF(100, 0));
    EXPECT_EQ(t.map(QPointF(3, 3)), QPointF(400, 300));
    pose.tilt = 90;
    pose.scale = 2;
    pose.shake = 5;
    t = OverlayRootView::figureTransform(pose, QPointF(0, 0));
    // The body centre stays put (less the shake); the tip swings round it.
    QPointF centre = t.map(QPointF(16, 16));
    EXPECT_NEAR(centre.x(), 500 + 13 + 5, 1e-9);
    EXPECT_NEAR(centre.y(), 300 + 13, 1e-9);
    QPointF tip = t.map(QPointF(3, 3));
    EXPECT_NEAR(tip.x(), centre.x() + 26, 1e-9);
    EXPECT_NEAR(tip.y(), centre.y() - 26, 1e-9);
}

TEST(InkViewShapes, ShapesCompareExactlyAndMarksCentreOnTheirRectangle) {
    EXPECT_EQ(InkView::kind("circle"), InkView::Kind::circle);
    EXPECT_EQ(InkView::kind("Circle"), InkView::Kind::box);
    EXPECT_EQ(InkView::kind("text"), InkView::Kind::text);
    EXPECT_EQ(InkView::kind(""), InkView::Kind::box);
    EXPECT_EQ(InkView::kind("arrow"), InkView::Kind::box);
    BuddyModel::Ink ink{"x", "circle", Rect(1540, 200, 80, 40), Color{}, 0, std::nullopt};
    EXPECT_EQ(InkView::frame(ink, QPointF(1440, 0)), QRectF(100, 200, 80, 40));
    // A stroke of 2.5 reaches past the rectangle by half its width.
    EXPECT_TRUE(InkView::bounds(ink, QPointF(1440, 0)).contains(QRectF(98.75, 198.75, 82.5, 42.5)));
    BuddyModel::Ink empty{"y", "text", Rect(0, 0, 100, 20), Color{}, 0, std::nullopt};
    EXPECT_EQ(InkView::bounds(empty, QPointF()).center(), QPointF(50, 10));
}

TEST_F(OverlayRootViewTest, OnlyAStateWithATextOrAConfirmationShowsAPill) {
    placeAt(Point{300, 300});
    OverlayRootView root(model, QPointF(0, 0), QSizeF(1440, 900));
    root.update(context());
    EXPECT_FALSE(root.pillFrame());  // idle

    model.set(BuddyState::working, std::string());
    step();
    root.update(context());
    EXPECT_FALSE(root.pillFrame());  // working with an empty text

    model.setLabel("Working");
    step();
    root.update(context());
    ASSERT_TRUE(root.pillFrame());
    QSizeF size = LabelPill::layout(QStringLiteral("Working")).size;
    QPointF centre(300 + 13, 300 + 13 + 37);
    // Centred 37 points below the figure's centre, on whole points.
    EXPECT_EQ(root.pillFrame()->size(), size);
    EXPECT_NEAR(root.pillFrame()->center().x(), centre.x(), 0.5);
    EXPECT_NEAR(root.pillFrame()->center().y(), centre.y(), 0.5);
    EXPECT_EQ(root.pillFrame()->x(), std::round(root.pillFrame()->x()));

    model.requestConfirm("c1", "Delete 3 files", 5);
    step();
    root.update(context());
    ASSERT_TRUE(root.pillFrame());
    EXPECT_EQ(root.pillLook().kind, PillContent::Kind::confirm);
    EXPECT_EQ(root.pillFrame()->height(), 34);

    model.setVisible(false);
    step();
    root.update(context());
    EXPECT_FALSE(root.pillFrame());
}

TEST_F(OverlayRootViewTest, AStillFigureIsNotRepaintedAndAMovedOneRepaintsWhereItWasAndIs) {
    placeAt(Point{300, 300});
    // A state change holds the breathing back for two seconds.
    model.set(BuddyState::working, std::string());
    model.set(BuddyState::idle);
    step();
    OverlayRootView root(model, QPointF(0, 0), QSizeF(1440, 900));
    QRegion first = root.update(context());
    EXPECT_TRUE(first.boundingRect().contains(QPoint(300, 300)));

    // Right after a state change nothing breathes: the next frames change nothing.
    step();
    QRegion again = root.update(context());
    EXPECT_TRUE(again.isEmpty()) << again.boundingRect().x() << "," << again.boundingRect().y() << " "
                                 << again.boundingRect().width() << "x" << again.boundingRect().height();

    placeAt(Point{700, 500});
    QRegion moved = root.update(context());
    EXPECT_TRUE(moved.contains(QPoint(310, 310)));
    EXPECT_TRUE(moved.contains(QPoint(710, 510)));
    // Only the two places, not the whole display.
    int area = 0;
    for (const QRect& r : moved) area += r.width() * r.height();
    EXPECT_LT(area, 2 * 100 * 100);
}

TEST_F(OverlayRootViewTest, TheFigureTipIsDrawnInTheAccentAndTheRestOfThePanelStaysClear) {
    placeAt(Point{100, 100});
    OverlayRootView root(model, QPointF(0, 0), QSizeF(400, 300));
    root.update(context());
    QImage image = render(root, QSize(400, 300));
    // Just inside the body from the tip at (100, 100).
    QColor body = at(image, 100 + 7, 100 + 7);
    EXPECT_TRUE(near(body, qt::color(Theme::Palette::canopy(appearance)), 30))
        << body.name(QColor::HexArgb).toStdString();
    EXPECT_EQ(at(image, 300, 250).alpha(), 0);
    EXPECT_EQ(at(image, 20, 250).alpha(), 0);
}

TEST_F(OverlayRootViewTest, WithTaluvarSolidThePillIsSolidAndWithoutACompositorOnlyWhatIsDrawnIsShown) {
    placeAt(Point{100, 100});
    model.setLabel("Working");
    step(1);
    OverlayRootView root(model, QPointF(0, 0), QSizeF(400, 300));
    root.update(context());
    ASSERT_TRUE(root.pillFrame());
    // Inside the capsule's round left end, clear of the dot and the text.
    QPoint inPill(static_cast<int>(root.pillFrame()->left() + 5),
                  static_cast<int>(root.pillFrame()->center().y()));
    {
        ScopedEnv solid("TALUVAR_SOLID", "1");
        root.update(context());
        QImage image = render(root, QSize(400, 300));
        EXPECT_TRUE(
            near(at(image, inPill.x(), inPill.y()), qt::color(Theme::Palette::surface(appearance)), 3));
    }
    root.update(context());
    QImage glass = render(root, QSize(400, 300));
    EXPECT_LT(at(glass, inPill.x(), inPill.y()).alpha(), 255);

    root.update(context(false));
    QRegion shape = root.solidRegion();
    EXPECT_TRUE(shape.contains(inPill));
    EXPECT_TRUE(shape.contains(QPoint(100 + 12, 100 + 12)));
    EXPECT_FALSE(shape.contains(QPoint(300, 250)));
    // Every pixel inside the shape is opaque.
    QImage shaped = render(root, QSize(400, 300), false);
    for (const QRect& r : shape) {
        for (int y = r.top(); y <= r.bottom(); y += 3)
            for (int x = r.left(); x <= r.right(); x += 3)
                ASSERT_EQ(at(shaped, x, y).alpha(), 255) << x << "," << y;
    }
}

TEST_F(OverlayRootViewTest, InkTrailAndRippleAreDrawnWhereverTheFigureIs) {
    placeAt(Point{2000, 100});  // on the next display to the right
    model.draw(BuddyModel::Ink{"a", "circle", Rect(100, 100, 60, 40), Theme::Palette::canopy(appearance),
                               clock.now() + 5, std::nullopt});
    model.clickRipple(Point{300, 200});
    step();
    OverlayRootView root(model, QPointF(0, 0), QSizeF(400, 300));
    root.update(context());
    EXPECT_FALSE(root.pillFrame());
    QImage image = render(root, QSize(400, 300));
    EXPECT_GT(at(image, 100, 120).alpha(), 100);  // the ellipse's left edge
    EXPECT_EQ(at(image, 130, 120).alpha(), 0);    // its middle
    int ring = 0;  // the ripple's ring, at about a 5.5-point radius just after it began
    for (int x = 290; x < 300; ++x) ring = std::max(ring, at(image, x, 200).alpha());
    EXPECT_GT(ring, 0);
    EXPECT_EQ(at(image, 300, 200).alpha(), 0);
    // Masked out of captures: the ellipse's stroke and the ripple, not what the ellipse rings.
    auto covers = [&root](QPointF p) {
        auto areas = root.drawnAreas();
        return std::any_of(areas.begin(), areas.end(), [p](const QRectF& r) { return r.contains(p); });
    };
    EXPECT_TRUE(covers(QPointF(100.5, 120.5)));
    EXPECT_TRUE(covers(QPointF(300.5, 200.5)));
    EXPECT_FALSE(covers(QPointF(130.5, 120.5)));
}

// Symptom guarded against: a caption of 20000 letters hung the overlay for minutes.
TEST_F(OverlayRootViewTest, ALongCaptionCostsNoMoreThanTheCaptionThatCanBeShown) {
    placeAt(Point{2000, 100});
    auto extent = [this](int letters) {
        model.setInk({BuddyModel::Ink{"t", "text", Rect(700, 400, 40, 20), Theme::Palette::canopy(appearance),
                                      clock.now() + 5, std::string(static_cast<size_t>(letters), 'W')}});
        OverlayRootView root(model, QPointF(0, 0), QSizeF(1440, 900));
        root.update(context(false));
        return std::make_pair(root.solidRegion().boundingRect().width(), root.solidRegion().rectCount());
    };
    auto [shortWidth, shortRects] = extent(20);
    auto [longWidth, longRects] = extent(20000);
    ASSERT_GT(shortWidth, 0);
    // What is laid out and shaped is a bounded prefix: about ten times the short caption, not a thousand.
    const int bound = 2 * static_cast<int>(BuddyModel::captionLength / 20);
    EXPECT_LE(longWidth, shortWidth * bound);
    EXPECT_LE(longRects, shortRects * bound);
}

TEST_F(OverlayRootViewTest, AWideConfirmPillShowsItsWholeSummaryAndStaysOnTheScreen) {
    QString summary = QStringLiteral("Send the quarterly report");
    QFontMetricsF label(qt::font(Theme::Typography::label));
    while (label.horizontalAdvance(summary) < 1000) summary += QStringLiteral(" to everyone in the team");
    for (double tipX : {20.0, 700.0, 1420.0}) {
        placeAt(Point{tipX, 400});
        model.requestConfirm("c", summary.toStdString(), 10);
        step();
        OverlayRootView root(model, QPointF(0, 0), QSizeF(1440, 900));
        root.update(context());
        ASSERT_TRUE(root.pillFrame()) << tipX;
        const PillContent::Look& look = root.pillLook();
        ConfirmPill::Layout l = ConfirmPill::layout(look.text, 10, look.screenWidth);
        EXPECT_EQ(l.shownSummary, summary) << tipX;
        EXPECT_GT(root.pillFrame()->width(), 1000);
        EXPECT_GE(root.pillFrame()->left(), 0) << tipX;
        EXPECT_LE(root.pillFrame()->right(), 1440) << tipX;
        model.answerConfirm(false);
    }
}

// Symptom guarded against: on a plain X server voice input showed no level and
// a finished task no burst, because both were drawn only for a compositor.
TEST_F(OverlayRootViewTest, WithoutACompositorTheListeningRingsAndTheDoneBurstAreDrawnSolid) {
    placeAt(Point{100, 100});
    const QPoint centre(113, 113);
    OverlayRootView root(model, QPointF(0, 0), QSizeF(400, 300));
    // The solid pixels right of the body, along the line through its centre.
    auto outside = [&] {
        root.update(context(false));
        QRegion shape = root.solidRegion();
        QImage image = render(root, QSize(400, 300), false);
        std::vector<int> xs;
        for (int x = centre.x() + 17; x < centre.x() + 45; ++x) {
            if (!shape.contains(QPoint(x, centre.y()))) continue;
            EXPECT_EQ(at(image, x, centre.y()).alpha(), 255) << x;
            xs.push_back(x);
        }
        return xs;
    };
    EXPECT_TRUE(outside().empty());  // at rest nothing is drawn there

    model.set(BuddyState::listening);
    model.setMicLevel(1);
    for (int i = 0; i < 40; ++i) {
        step();
        root.update(context(false));
    }
    ASSERT_GT(model.micLevel(), 0.5);
    std::vector<int> rings = outside();
    ASSERT_FALSE(rings.empty());
    // The inner ring at 11 points times 1 + 0.9 x the level; the outer further out.
    double inner = 11 * (1 + 0.9 * model.micLevel());
    EXPECT_TRUE(std::any_of(rings.begin(), rings.end(),
                            [&](int x) { return std::abs(x - centre.x() - inner) <= 2; }));
    EXPECT_TRUE(std::any_of(rings.begin(), rings.end(), [&](int x) { return x - centre.x() > inner + 4; }));
    QImage image = render(root, QSize(400, 300), false);
    QColor ring = at(image, rings.front(), centre.y());
    EXPECT_TRUE(near(ring, qt::color(Theme::Palette::canopy(appearance)), 40)) << ring.name().toStdString();

    model.set(BuddyState::done);
    for (int i = 0; i < 27; ++i) {  // three quarters of the burst: 11 x 1.8 points out
        step();
        root.update(context(false));
    }
    std::vector<int> burst = outside();
    EXPECT_FALSE(burst.empty());
    step(0.3);  // over
    EXPECT_TRUE(outside().empty());
}

TEST_F(OverlayRootViewTest, TheTrailIsDrawnDuringAFlightButNeverUnderReduceMotion) {
    placeAt(Point{100, 100});
    OverlayRootView root(model, QPointF(0, 0), QSizeF(1440, 900));
    model.fly(Point{900, 500});
    for (int i = 0; i < 20; ++i) step();
    ASSERT_FALSE(model.pose().trail.empty());
    root.update(context());
    size_t withTrail = root.drawnAreas().size();
    options.setReduceMotion(true);
    root.update(context());
    // Figure and pill areas stay; the dozen dots go.
    EXPECT_LE(root.drawnAreas().size() + 10, withTrail);
}

TEST(AnimationCurves, SpringsSettleOnOneAndTheReducedEaseOutEndsAtItsDuration) {
    Animation snappy = Animation::spring(0.28, 0.82);
    EXPECT_EQ(AnimationCurve::progress(snappy, 0), 0);
    EXPECT_GT(AnimationCurve::progress(snappy, 0.1), 0.3);
    EXPECT_NEAR(AnimationCurve::progress(snappy, 1), 1, 1e-3);
    EXPECT_FALSE(AnimationCurve::finished(snappy, 0.1));
    EXPECT_TRUE(AnimationCurve::finished(snappy, 1));
    Animation reduced = Animation::easeOut(0.2);
    // Half the time gives about two thirds of the way: it slows as it ends.
    EXPECT_NEAR(AnimationCurve::progress(reduced, 0.1), 0.69, 0.03);
    EXPECT_EQ(AnimationCurve::progress(reduced, 0.2), 1);
    EXPECT_TRUE(AnimationCurve::finished(reduced, 0.2));
}

TEST_F(OverlayRootViewTest, APillChangeWithAStateChangeFadesAndOneWithinAStateDoesNot) {
    placeAt(Point{300, 300});
    OverlayRootView root(model, QPointF(0, 0), QSizeF(1440, 900));
    PillContent pill;
    auto look = [&] { return PillContent::choose(model, clock.now()); };
    model.setLabel("Working");
    pill.update(look(), model.state(), clock.now(), options);
    EXPECT_EQ(pill.layers(clock.now(), options).size(), 1u);
    // Same state, new text: at once.
    model.setLabel("Working", std::string("Reading the page"));
    pill.update(look(), model.state(), clock.now(), options);
    EXPECT_EQ(pill.layers(clock.now(), options).size(), 1u);
    // A new state: the old pill fades out as the new one comes in.
    model.setLabel("Thinking");
    pill.update(look(), model.state(), clock.now(), options);
    auto layers = pill.layers(clock.now() + 0.05, options);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].look.text, QStringLiteral("Reading the page"));
    EXPECT_EQ(layers[1].look.text, QStringLiteral("Thinking"));
    EXPECT_GT(layers[0].opacity, 0);
    EXPECT_LT(layers[1].opacity, 1);
    pill.update(look(), model.state(), clock.now() + 1, options);
    EXPECT_EQ(pill.layers(clock.now() + 1, options).size(), 1u);
}

}  // namespace
}  // namespace taluvar::test
