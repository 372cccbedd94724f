// The application's own icon, as the application sets it up.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>

#include "app/KitFixture.h"
#include "app/kit/DropMark.h"
#include "app/shell/Application.h"

namespace taluvar::test {
namespace {

// Symptom guarded against: windows and task bars showing a generic icon, and
// the application's mark drawn by its stand-in.
TEST(ApplicationIcon, EveryWindowGetsTheMarkAtEverySizeAndTheMarkShowsIt) {
    Application::useWindowIcon();
    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_GT(qAlpha(image.pixel(side / 2, side * 7 / 10)), 200) << side;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << side;
    }

    // The stand-in would draw in the desktop's accent; the icon keeps its own blue.
    KitFixture kit;
    kit.appearance.setAccentColor(Color::rgb255(220, 30, 30));
    DropMark mark(40, kit.context());
    const QRgb drawn = rendered(mark).pixel(25, 35);
    const QRgb expected = icon.pixmap(QSize(50, 50)).toImage().pixel(25, 35);
    EXPECT_LT(qRed(drawn), 100);
    EXPECT_GT(qBlue(drawn), 180);
    EXPECT_NEAR(qBlue(drawn), qBlue(expected), 24);
    EXPECT_NEAR(qGreen(drawn), qGreen(expected), 24);
}

}  // namespace
}  // namespace taluvar::test
