#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/capture/Displays.h"

namespace taluvar {
namespace {

TEST(Displays, ListsTheMainDisplayFirstWithGeometryAndScale) {
    auto desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    desktop->setDisplays({{5, Rect(1512, 0, 1920, 1080), DisplayMode{1920, 1920}},
                          {1, Rect(-1920, 0, 1920, 1080), std::nullopt},
                          {3, Rect(0, 0, 1512, 982), DisplayMode{3024, 1512}}},
                         3);
    Displays displays(*p.displays);
    auto all = displays.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, 3u);
    EXPECT_EQ(all[1].id, 5u);
    EXPECT_EQ(all[2].id, 1u);
    EXPECT_EQ(all[0], (DisplayGeometry{3, 0, 0, 1512, 982, 2}));
    EXPECT_EQ(all[2].scale, 1);  // no readable mode
    EXPECT_EQ(displays.main().id, 3u);

    // Half-open frames: an edge point belongs to the display beyond it.
    EXPECT_EQ(displays.containing({1512, 10})->id, 5u);
    EXPECT_EQ(displays.containing({1511.9, 10})->id, 3u);
    EXPECT_EQ(displays.containing({-1, 0})->id, 1u);
    EXPECT_FALSE(displays.containing({0, 982}).has_value());
    EXPECT_FALSE(displays.containing({5000, 5000}).has_value());

    EXPECT_EQ(displays.toAppKit({100, 0}), (Point{100, 982}));
    EXPECT_GT(displays.toAppKit({100, -200}).y, 982);

    DisplayInfo info = Displays::info(all[2]);
    EXPECT_EQ(info, DisplayInfo(1, 1920, 1080, 1, -1920, 0));
    Mapping m = Displays::mapping(all[0], 1024);
    EXPECT_EQ(m.shotW, 1024);
    EXPECT_EQ(m.shotH, 665);
}

TEST(Displays, ScaleAndUnreadableDisplays) {
    EXPECT_EQ(Displays::scale(std::nullopt), 1);
    EXPECT_EQ(Displays::scale(DisplayMode{3024, 1512}), 2);
    EXPECT_EQ(Displays::scale(DisplayMode{100, 0.5}), 1);

    auto desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    desktop->failCall("displays.active", PlatformError{"no display connection"});
    desktop->failCall("pointer", PlatformError{"no display connection"});
    Displays displays(*p.displays);
    EXPECT_TRUE(displays.all().empty());
    EXPECT_EQ(displays.pointer(), (Point{0, 0}));
    desktop->failCall("pointer", std::nullopt);
    desktop->setPointer({12, 34});
    EXPECT_EQ(displays.pointer(), (Point{12, 34}));
}

}  // namespace
}  // namespace taluvar
