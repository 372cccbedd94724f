#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <vector>

#include "companion/view/BubbleShape.h"
#include "companion/view/BuddyFigure.h"
#include "companion/view/PathPixels.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

// The shape as the window had it before: through a bitmap of the path's box.
QRegion throughBitmap(const QPainterPath& path) {
    QRect bounds = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (bounds.isEmpty()) return {};
    QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.translate(-bounds.topLeft());
        p.fillPath(path, Qt::black);
    }
    return QRegion(QBitmap::fromImage(mask.createAlphaMask())).translated(bounds.topLeft());
}

std::vector<QPainterPath> shapes() {
    std::vector<QPainterPath> paths;
    // The figure turned, swollen and on fractions of a pixel, as it flies.
    for (double angle : {0.0, 17.3, 45.0, 212.5})
        for (double scale : {1.0, 1.37, 2.0}) {
            QTransform t;
            t.translate(812.371, 403.918).rotate(angle).scale(scale, scale).translate(-14, -14);
            paths.push_back(t.map(BuddyFigure::solidOutline()));
        }
    for (bool tailOnLeft : {true, false})
        for (QPointF at : {QPointF(0, 0), QPointF(1630.25, 911.6), QPointF(-20.5, -7.125)})
            paths.push_back(BubbleShape{tailOnLeft}.outline(QRectF(at, QSizeF(231.4, 97.8))));
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(300.5, 200.25, 188.6, 34), 17, 17);
    paths.push_back(capsule);
    // A ring: runs on either side of a hole in the same rows.
    QPainterPath ring;
    ring.addEllipse(QPointF(640.4, 360.7), 40, 40);
    ring.addEllipse(QPointF(640.4, 360.7), 30, 30);
    paths.push_back(ring);
    QPainterPath two;  // rows with runs that meet the box's edges
    two.addRect(QRectF(10, 10, 5, 3));
    two.addRect(QRectF(30, 11, 4, 6));
    paths.push_back(two);
    return paths;
}

TEST(PathPixels, TheShapeIsTheSameRegionAsThroughABitmapForTheFigureBubblePillAndRings) {
    int i = 0;
    for (const QPainterPath& path : shapes()) {
        SCOPED_TRACE(i++);
        QRegion expected = throughBitmap(path), got = PathPixels::of(path);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(got, expected);
        // The same rectangles in the same order: the same shape request.
        EXPECT_EQ(std::vector<QRect>(got.begin(), got.end()),
                  std::vector<QRect>(expected.begin(), expected.end()));
    }
}

// The figure, its bubble and pill are filled in one mask, each at another
// whole-pixel offset from its own box than on its own.
TEST(PathPixels, SeveralPathsCoverThePixelsOfEachFilledOnItsOwn) {
    std::vector<QPainterPath> all = shapes();
    for (size_t first = 0; first + 3 <= all.size(); ++first) {
        SCOPED_TRACE(first);
        std::vector<QPainterPath> some(all.begin() + static_cast<std::ptrdiff_t>(first),
                                       all.begin() + static_cast<std::ptrdiff_t>(first + 3));
        QRegion expected;
        for (const QPainterPath& path : some) expected += throughBitmap(path);
        QRegion got = PathPixels::of(some);
        EXPECT_TRUE((got ^ expected).isEmpty()) << (got ^ expected).boundingRect().x();
    }
    EXPECT_TRUE(PathPixels::of(std::vector<QPainterPath>{}).isEmpty());
}

TEST(PathPixels, AnEmptyOrZeroAreaPathCoversNothing) {
    EXPECT_TRUE(PathPixels::of(QPainterPath()).isEmpty());
    QPainterPath line;
    line.moveTo(5, 5);
    line.lineTo(50, 5);
    EXPECT_EQ(PathPixels::of(line), throughBitmap(line));
}

}  // namespace
}  // namespace taluvar::test
