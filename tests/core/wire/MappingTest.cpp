#include "core/wire/Mapping.h"

#include <gtest/gtest.h>

#include "core/wire/JSONError.h"
#include "core/wire/JSONValue.h"

namespace taluvar {
namespace {

const DisplayGeometry kMain{1, 0, 0, 1440, 900, 2};

TEST(DisplayGeometryTest, ContainsLeftAndTopEdgesOnly) {
    DisplayGeometry d{7, 100, 50, 800, 600, 1};
    EXPECT_TRUE(d.contains(100, 50));
    EXPECT_FALSE(d.contains(900, 50));
    EXPECT_FALSE(d.contains(100, 650));
    EXPECT_TRUE(d.contains(899.9, 649.9));
    EXPECT_FALSE(d.contains(99.9, 60));
}

TEST(DisplayGeometryTest, QuartzToAppKitFlipsY) {
    EXPECT_EQ(DisplayGeometry::quartzToAppKit(10, 0, 900), (Point{10, 900}));
    EXPECT_EQ(DisplayGeometry::quartzToAppKit(10, 250, 900), (Point{10, 650}));
}

TEST(DisplayGeometryTest, EqualityOverAllFields) {
    DisplayGeometry a{1, 0, 0, 1440, 900, 2};
    EXPECT_EQ(a, kMain);
    DisplayGeometry b = a;
    b.scale = 1;
    EXPECT_NE(a, b);
    b = a;
    b.id = 2;
    EXPECT_NE(a, b);
}

TEST(DisplayGeometryTest, JSONKeysAreLowerCamelCaseAndAllRequired) {
    DisplayGeometry d{7, -1920, 0, 1920, 1080, 1.5};
    JSONValue json = JSONValue::from(d);
    EXPECT_EQ(json,
              JSONValue::parse(R"({"id":7,"x":-1920,"y":0,"widthPt":1920,"heightPt":1080,"scale":1.5})"));
    EXPECT_EQ(json.decode<DisplayGeometry>(), d);
    const char* missingOne[] = {
        R"({"x":-1920,"y":0,"widthPt":1920,"heightPt":1080,"scale":1.5})",
        R"({"id":7,"y":0,"widthPt":1920,"heightPt":1080,"scale":1.5})",
        R"({"id":7,"x":-1920,"widthPt":1920,"heightPt":1080,"scale":1.5})",
        R"({"id":7,"x":-1920,"y":0,"heightPt":1080,"scale":1.5})",
        R"({"id":7,"x":-1920,"y":0,"widthPt":1920,"scale":1.5})",
        R"({"id":7,"x":-1920,"y":0,"widthPt":1920,"heightPt":1080})",
        R"({"id":7,"x":-1920,"y":0,"width_pt":1920,"heightPt":1080,"scale":1.5})",
    };
    for (const char* text : missingOne)
        EXPECT_THROW((void)JSONValue::parse(text).decode<DisplayGeometry>(), JSONError) << text;
}

TEST(MappingTest, SizesBelowOneBecomeOne) {
    Mapping m(0, -5, kMain);
    EXPECT_EQ(m.shotW, 1);
    EXPECT_EQ(m.shotH, 1);
    EXPECT_EQ(m.toGlobal(0, 0), (Point{720, 450}));
}

TEST(MappingTest, ToGlobalTakesPixelCentreAndClamps) {
    Mapping m(1440, 900, kMain);
    EXPECT_EQ(m.toGlobal(100, 200), (Point{100.5, 200.5}));
    EXPECT_EQ(m.toGlobal(5000, -3), (Point{1439.5, 0.5}));
    EXPECT_EQ(m.toGlobal(-1, 9000), (Point{0.5, 899.5}));
    // A fractional pixel is not rounded before the centre offset.
    EXPECT_EQ(m.toGlobal(10.25, 0), (Point{10.8, 0.5}));
}

TEST(MappingTest, ToGlobalScalesIntoOffsetDisplay) {
    // A retina-sized screenshot of a display to the right of the main one.
    Mapping m(2880, 1800, DisplayGeometry{2, 1440, -100, 1440, 900, 2});
    EXPECT_EQ(m.toGlobal(0, 0), (Point{1440.3, -99.8}));
    EXPECT_EQ(m.toGlobal(2879, 1799), (Point{2879.8, 799.8}));
}

TEST(MappingTest, ToShotIsHalfOpenAndTruncates) {
    Mapping m(1440, 900, kMain);
    EXPECT_EQ(m.toShot(1439.9, 0), (PixelPoint{1439, 0}));
    EXPECT_FALSE(m.toShot(1440, 10).has_value());
    EXPECT_FALSE(m.toShot(10, 900).has_value());
    EXPECT_FALSE(m.toShot(-0.1, 10).has_value());
    Mapping half(720, 450, kMain);
    EXPECT_EQ(half.toShot(101, 201), (PixelPoint{50, 100}));
}

TEST(MappingTest, RoundTripsPixelsThroughGlobalPoints) {
    const Mapping mappings[] = {
        Mapping(1440, 900, kMain),
        Mapping(1280, 800, kMain),
        Mapping(2880, 1800, DisplayGeometry{2, -1920, 0, 1920, 1080, 1.5}),
    };
    for (const Mapping& m : mappings) {
        for (int64_t x : {int64_t{0}, int64_t{1}, m.shotW / 3, m.shotW - 1}) {
            for (int64_t y : {int64_t{0}, m.shotH / 2, m.shotH - 1}) {
                Point g = m.toGlobal(static_cast<double>(x), static_cast<double>(y));
                EXPECT_EQ(m.toShot(g.x, g.y), (PixelPoint{x, y})) << x << "," << y << " of " << m.shotW;
            }
        }
    }
}

TEST(MappingTest, ScaleDeltaNeitherClampsNorRounds) {
    Mapping m(1024, 640, kMain);
    Point d = m.scaleDelta(-2048, 10);
    EXPECT_DOUBLE_EQ(d.x, -2880);
    EXPECT_DOUBLE_EQ(d.y, 10 * 900.0 / 640);
}

TEST(MappingTest, FrameSize) {
    struct Case {
        double w, h, scale;
        int64_t maxEdge;
        PixelSize expected;
    };
    const Case cases[] = {
        {1512, 982, 2, 1280, {1280, 831}},
        {1512, 982, 2, 4000, {3024, 1964}},
        {640, 480, 2, 1280, {1280, 960}},  // exactly maxEdge: not shrunk
        {982, 1512, 2, 1280, {831, 1280}},
        {1440, 900, 1, 0, {1, 1}},
        {0, 0, 2, 1280, {1, 1}},
        {5000, 10, 1, 1000, {1000, 2}},
        // Halves round away from zero, after the shrink and without one.
        {8, 5, 1, 4, {4, 3}},
        {100.25, 10, 2, 1000, {201, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mapping::frameSize(c.w, c.h, c.scale, c.maxEdge), c.expected) << c.w << "x" << c.h;
}

TEST(MappingTest, EqualityOverAllFields) {
    EXPECT_EQ(Mapping(10, 10, kMain), Mapping(10, 10, kMain));
    EXPECT_NE(Mapping(10, 10, kMain), Mapping(10, 11, kMain));
    EXPECT_NE(Mapping(10, 10, kMain), Mapping(10, 10, DisplayGeometry{1, 0, 0, 1440, 900, 1}));
}

}  // namespace
}  // namespace taluvar
