#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QtTest/QTest>

#include "app/KitFixture.h"
#include "app/kit/CanopySwitch.h"
#include "app/kit/DropMark.h"
#include "app/kit/FormHeader.h"
#include "app/kit/Keycap.h"
#include "app/kit/KitLabel.h"
#include "app/kit/LinkButton.h"
#include "app/kit/MotionValue.h"
#include "app/kit/PrimaryButton.h"
#include "app/kit/SecondaryButton.h"
#include "app/kit/SectionHeader.h"
#include "companion/model/Theme.h"

using namespace taluvar;
using taluvar::test::KitFixture;

TEST(Keycap, LightingChangesTheBorderNotTheSize) {
    KitFixture f;
    Keycap cap(QStringLiteral("⌥"), false, f.context());
    QSize unlit = cap.sizeHint();
    EXPECT_EQ(unlit.height(), 20);
    EXPECT_EQ(unlit.width(),
              std::ceil(QFontMetricsF(cap.font()).horizontalAdvance(QStringLiteral("⌥"))) + 12);
    cap.resize(unlit);
    QImage before = test::rendered(cap);
    cap.setLit(true);
    EXPECT_EQ(cap.sizeHint(), unlit);
    QImage after = test::rendered(cap);
    EXPECT_NE(before, after);
    // The middle of the face is the same; the edge turned to the accent.
    EXPECT_EQ(before.pixel(unlit.width() / 2, 3), after.pixel(unlit.width() / 2, 3));
    QColor edge = QColor::fromRgba(after.pixel(unlit.width() / 2, 0));
    EXPECT_GT(edge.blue(), edge.red() + 60);
}

TEST(KitLabel, ShowsMarkupAsTextAndElidesOneLine) {
    KitFixture f;
    KitLabel label(QStringLiteral("<b>bold</b> & more text than fits"), Theme::Typography::body,
                   Theme::Palette::ink, f.context());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    label.resize(60, label.sizeHint().height());
    EXPECT_TRUE(label.shownText().startsWith(QStringLiteral("<b>")));
    EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("…")));
    EXPECT_LT(label.minimumSizeHint().width(), 30);
}

TEST(Headers, TextInTheLabelStyle) {
    KitFixture f;
    auto* trailing = new QLabel(QStringLiteral("x"));
    SectionHeader header("Recent", trailing, f.context());
    EXPECT_EQ(header.label()->text(), QStringLiteral("Recent"));
    EXPECT_EQ(header.label()->font().weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(header.label()->font().pointSizeF(), 12 * 0.75);
    EXPECT_EQ(header.trailing(), trailing);
    EXPECT_EQ(trailing->parentWidget(), &header);
    SectionHeader bare("Recent", nullptr, f.context());
    EXPECT_EQ(bare.trailing(), nullptr);
    FormHeader form("Voice", f.context());
    EXPECT_EQ(form.text(), QStringLiteral("Voice"));
    EXPECT_EQ(form.font(), header.label()->font());
}

TEST(Buttons, FramesOfTheirStyles) {
    KitFixture f;
    PrimaryButton primary(QStringLiteral("Continue"), f.context());
    SecondaryButton secondary(QStringLiteral("Copy log"), f.context());
    LinkButton link(QStringLiteral("Open History"), Theme::Palette::canopy, f.context());
    EXPECT_EQ(primary.sizeHint().height(), 28);
    EXPECT_EQ(secondary.sizeHint().height(), 28);
    auto textWidth = [](const QAbstractButton& b) {
        return QFontMetricsF(b.font()).horizontalAdvance(b.text());
    };
    EXPECT_EQ(primary.sizeHint().width(), std::ceil(textWidth(primary) + 24));
    EXPECT_EQ(secondary.sizeHint().width(), std::ceil(textWidth(secondary) + 24));
    EXPECT_EQ(link.sizeHint().width(), std::ceil(textWidth(link)));
    EXPECT_EQ(primary.font().weight(), QFont::DemiBold);
    EXPECT_EQ(secondary.font().weight(), QFont::Medium);
    EXPECT_DOUBLE_EQ(secondary.font().pointSizeF(), 12.5 * 0.75);
    // A symbol widens the frame but keeps the height.
    int plain = secondary.sizeHint().width();
    secondary.setSymbol(Symbol::trash);
    EXPECT_GT(secondary.sizeHint().width(), plain);
    EXPECT_EQ(secondary.sizeHint().height(), 28);
}

TEST(Buttons, PressedSecondaryButtonFades) {
    KitFixture f;
    SecondaryButton button(QStringLiteral("Copy log"), f.context());
    button.resize(button.sizeHint());
    QImage up = test::rendered(button);
    button.setDown(true);
    QImage down = test::rendered(button);
    EXPECT_LT(qAlpha(down.pixel(4, 14)), qAlpha(up.pixel(4, 14)));
}

TEST(CanopySwitch, ClickFlipsTheBindingAndTheKnobHeadsThere) {
    KitFixture f;
    bool on = false;
    int writes = 0;
    CanopySwitch toggle(QStringLiteral("Show the buddy"),
                        {[&] { return on; },
                         [&](bool v) {
                             on = v;
                             ++writes;
                         }},
                        f.context());
    EXPECT_EQ(toggle.face()->size(), QSize(32, 19));
    EXPECT_EQ(toggle.knob(), 0);
    EXPECT_EQ(toggle.valueText(), QStringLiteral("off"));
    toggle.face()->click();
    EXPECT_TRUE(on);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(toggle.face()->isChecked());
    EXPECT_EQ(toggle.valueText(), QStringLiteral("on"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toggle.face());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("on"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Show the buddy"));
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggle.knob() == 1; }, 2000));

    // A value changed by its owner moves the knob back without a write.
    on = false;
    toggle.refresh();
    EXPECT_FALSE(toggle.face()->isChecked());
    EXPECT_EQ(writes, 1);
}

TEST(MotionValue, SpringsAndEaseOutsSettleOnTheirTarget) {
    Animation snappy = Animation::spring(0.28, 0.82);
    EXPECT_EQ(kit::progress(snappy, 0), 0);
    EXPECT_EQ(kit::progress(snappy, kit::settleSeconds(snappy)), 1);
    EXPECT_GT(kit::progress(snappy, 0.1), 0.5);
    double peak = 0;
    for (double t = 0; t < 1; t += 0.005) peak = std::max(peak, kit::progress(snappy, t));
    EXPECT_LT(peak, 1.03);
    Animation reduced = Animation::easeOut(0.2);
    EXPECT_DOUBLE_EQ(kit::settleSeconds(reduced), 0.2);
    double last = 0;
    for (double t = 0; t <= 0.2; t += 0.01) {
        double p = kit::progress(reduced, t);
        EXPECT_GE(p, last);
        last = p;
    }
    EXPECT_EQ(kit::progress(reduced, 0.2), 1);
}

TEST(DropMark, AQuarterLargerThanItsSize) {
    KitFixture f;
    DropMark mark(40, f.context());
    EXPECT_EQ(mark.size(), QSize(50, 50));
    QImage image = test::rendered(mark);
    EXPECT_GT(qAlpha(image.pixel(25, 35)), 200);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
}
