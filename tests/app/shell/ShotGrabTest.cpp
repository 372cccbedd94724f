#include "app/shell/ShotGrab.h"

#include <gtest/gtest.h>

#include <thread>

#include "backends/sim/ManualDispatcher.h"
#include "backends/x11/X11Platform.h"
#include "support/X11TestWindow.h"

namespace taluvar::test {
namespace {

TEST(ShotGrab, FramesAreFourWholeNumbersWithASize) {
    EXPECT_EQ(ShotGrab::parseFrame("10,20,300,400"), Rect(10, 20, 300, 400));
    EXPECT_EQ(ShotGrab::parseFrame("-5,0,1,1"), Rect(-5, 0, 1, 1));
    for (const char* bad :
         {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "1,2,3,-4", "1;2;3;4", "1,2,3,4,", "a,b,c,d", "1.5,2,3,4"}) {
        EXPECT_EQ(ShotGrab::parseFrame(bad), std::nullopt) << bad;
    }
}

// Symptom guarded against: a saved screen that is offset from its window or
// holds another window's pixels.
TEST(ShotGrab, TheGrabHoldsExactlyTheWindowAtItsFrame) {
    Platform platform = Platform::make(PlatformEnvironment::fromProcess(),
                                       {{"x11", x11Backend(std::make_shared<sim::ManualDispatcher>())}});
    ASSERT_FALSE(platform.unavailable) << platform.unavailable->message;
    X11TestWindow blue(200, 150, 64, 48, "NoravelTest", {}, 0x2060c0);
    X11TestWindow red(300, 150, 64, 48, "NoravelTest", {}, 0xc02020);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto [x, y] = blue.rootOrigin();

    PlatformResult<QImage> image = ShotGrab::grab(*platform.screen, *platform.displays, Rect(x, y, 64, 48));
    ASSERT_TRUE(image.ok()) << image.error().message;
    ASSERT_EQ(image.value().size(), QSize(64, 48));
    for (QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(32, 24)}) {
        QRgb c = image.value().pixel(p);
        EXPECT_EQ(qRed(c), 0x20) << p.x() << "," << p.y();
        EXPECT_EQ(qGreen(c), 0x60);
        EXPECT_EQ(qBlue(c), 0xc0);
    }
}

}  // namespace
}  // namespace taluvar::test
