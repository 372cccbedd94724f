#include "app/shell/StatusIcon.h"

#include <gtest/gtest.h>

#include "app/shell/StatusLabel.h"

namespace taluvar {
namespace {

int alphaAt(const QImage& image, double x, double y, double scale) {
    return qAlpha(image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)));
}

// Points inside the bubble but off the pointer, on the pointer, and on the outline.
constexpr double bubbleX = 4, bubbleY = 7;
constexpr double pointerX = 9, pointerY = 8;
constexpr double outlineX = 1.5, outlineY = 7.5;

TEST(StatusIcon, IdleIsAnOutlinedBubbleWithASolidPointer) {
    for (double scale : {1.0, 2.0}) {
        QImage image = StatusIcon::image(false, scale);
        ASSERT_EQ(image.size(), QSize(18 * scale, 18 * scale));
        EXPECT_EQ(alphaAt(image, bubbleX, bubbleY, scale), 0) << scale;
        EXPECT_GT(alphaAt(image, pointerX, pointerY, scale), 200) << scale;
        EXPECT_GT(alphaAt(image, outlineX, outlineY, scale), 100) << scale;
    }
}

TEST(StatusIcon, BusyIsAFilledBubbleWithThePointerCutOut) {
    for (double scale : {1.0, 2.0}) {
        QImage image = StatusIcon::image(true, scale);
        EXPECT_GT(alphaAt(image, bubbleX, bubbleY, scale), 200) << scale;
        EXPECT_EQ(alphaAt(image, pointerX, pointerY, scale), 0) << scale;
        // The tail is filled too.
        EXPECT_GT(alphaAt(image, 4.5, 13.5, scale), 100) << scale;
    }
}

TEST(StatusIcon, TheIconTakesTheGivenColourAtBothSizes) {
    QIcon icon = StatusIcon::icon(false, QColor(200, 10, 10));
    QImage small = icon.pixmap(QSize(18, 18)).toImage();
    QRgb p = small.pixel(9, 8);
    EXPECT_GT(qRed(p), 150);
    EXPECT_LT(qGreen(p), 40);
    EXPECT_EQ(icon.availableSizes().size(), 2);
}

TEST(StatusIcon, TheLabelNamesTheStateUnlessIdle) {
    EXPECT_EQ(statusLabel(BuddyState::idle), "Noravel");
    EXPECT_EQ(statusLabel(BuddyState::working), "Noravel, Working");
    EXPECT_EQ(statusLabel(BuddyState::waiting), "Noravel, Waiting for you");
}

}  // namespace
}  // namespace taluvar
