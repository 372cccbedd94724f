#include "companion/model/Flight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace taluvar;

namespace {

void expectPointNear(Point actual, Point expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

TEST(FlightTest, PlanBowsUpOrLeftAndTimesByDistance) {
    struct Case {
        const char* name;
        Point from, to, control;
        double duration;
    };
    for (const Case& c : {
             Case{"left to right", {100, 500}, {500, 500}, {300, 412}, 0.55},
             Case{"right to left", {500, 500}, {100, 500}, {300, 412}, 0.55},
             Case{"downward", {200, 100}, {200, 600}, {90, 350}, 500.0 / 900},
             Case{"upward", {200, 600}, {200, 100}, {90, 350}, 500.0 / 900},
             Case{"long", {0, 1000}, {2000, 1000}, {1000, 890}, 1.2},
             Case{"in place", {300, 300}, {300, 300}, {300, 300}, 0.55},
         }) {
        SCOPED_TRACE(c.name);
        Flight f = Flight::plan(c.from, c.to, 7);
        EXPECT_EQ(f.start, c.from);
        EXPECT_EQ(f.end, c.to);
        expectPointNear(f.control, c.control);
        EXPECT_DOUBLE_EQ(f.duration, c.duration);
        EXPECT_EQ(f.startTime, 7);
    }
    // A diagonal flight bows upward too.
    Flight diagonal = Flight::plan({0, 0}, {300, 400}, 0);
    EXPECT_LT(diagonal.control.y, 200);
}

TEST(FlightTest, PoseAtTheEndsAndInTheMiddle) {
    Flight f = Flight::plan({100, 500}, {500, 500}, 10);
    Flight::Pose first = f.pose(10);
    EXPECT_EQ(first.point, f.start);
    EXPECT_DOUBLE_EQ(first.tilt, 0);
    EXPECT_DOUBLE_EQ(first.scale, 1);
    EXPECT_FALSE(f.finished(10));

    for (double t : {10.55, 11.0, 100.0}) {
        SCOPED_TRACE(t);
        Flight::Pose last = f.pose(t);
        EXPECT_EQ(last.point, f.end);
        EXPECT_NEAR(last.tilt, 0, 1e-9);
        EXPECT_NEAR(last.scale, 1, 1e-9);
        EXPECT_TRUE(f.finished(t));
    }

    // Halfway the figure is at the top of the arc, heading right: the tangent
    // of 0 degrees plus 135, scaled by sin(pi / 2) = 1, clamped to 40.
    Flight::Pose middle = f.pose(10 + 0.275);
    expectPointNear(middle.point, {300, 456});
    EXPECT_DOUBLE_EQ(middle.scale, 1.12);
    EXPECT_DOUBLE_EQ(middle.tilt, 40);

    // Straight down, the tangent's angle is 90 degrees: 225 wraps to -135,
    // clamped to -40 at full swing.
    Flight down{{0, 0}, {0, 500}, {0, 1000}, 1, 0};
    EXPECT_DOUBLE_EQ(down.pose(0.5).tilt, -40);
    // Early in the flight the swing is small: s × heading, s = sin(pi × p).
    double p = 0.05, s = std::sin(std::numbers::pi * p);
    EXPECT_NEAR(down.pose(p).tilt, -135 * s, 1e-9);
}

TEST(FlightTest, ProgressAndEasing) {
    Flight f{{0, 0}, {0, 0}, {0, 0}, 2, 5};
    EXPECT_EQ(f.progress(4), 0);
    EXPECT_DOUBLE_EQ(f.progress(6), 0.5);
    EXPECT_EQ(f.progress(9), 1);
    EXPECT_DOUBLE_EQ(Flight::easeInOutCubic(0), 0);
    EXPECT_DOUBLE_EQ(Flight::easeInOutCubic(0.25), 0.0625);
    EXPECT_DOUBLE_EQ(Flight::easeInOutCubic(0.5), 0.5);
    EXPECT_DOUBLE_EQ(Flight::easeInOutCubic(0.75), 0.9375);
    EXPECT_DOUBLE_EQ(Flight::easeInOutCubic(1), 1);
}

TEST(FlightTest, TrailGrowsToTwelveFadingDotsAndEndsWithTheFlight) {
    Flight f = Flight::plan({100, 500}, {500, 500}, 10);
    EXPECT_TRUE(f.trail(10).empty());
    EXPECT_TRUE(f.trail(10.02).empty());
    EXPECT_EQ(f.trail(10.03).size(), 1u);
    EXPECT_EQ(f.trail(10.2).size(), 9u);

    auto full = f.trail(10.5);
    ASSERT_EQ(full.size(), 12u);
    EXPECT_DOUBLE_EQ(full.front().size, 7);
    EXPECT_DOUBLE_EQ(full.front().alpha, 0.45);
    EXPECT_DOUBLE_EQ(full.back().size, 1);
    EXPECT_DOUBLE_EQ(full.back().alpha, 0);
    for (size_t i = 1; i < full.size(); ++i) {
        EXPECT_LT(full[i].size, full[i - 1].size);
        // Older dots lie further back along the path.
        EXPECT_LT(full[i].point.x, full[i - 1].point.x);
    }
    expectPointNear(full[0].point, f.point(Flight::easeInOutCubic(f.progress(10.5 - 0.022))));

    EXPECT_TRUE(f.trail(10.55).empty());
    EXPECT_TRUE(f.trail(12).empty());
}

TEST(FlightTest, FlightInPlaceNeverMoves) {
    Flight f = Flight::plan({300, 300}, {300, 300}, 0);
    for (double t : {0.0, 0.1, 0.27, 0.5, 0.55}) expectPointNear(f.pose(t).point, {300, 300});
}
