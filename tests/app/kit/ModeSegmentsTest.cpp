#include "app/kit/ModeSegments.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/KitFixture.h"
#include "companion/model/Theme.h"

using namespace taluvar;
using taluvar::test::KitFixture;

namespace {

// The owner of the bound mode, recording every write.
struct ModeOwner {
    InputMode mode = InputMode::background;
    std::vector<InputMode> writes;
    int driveRequests = 0;
    Binding<InputMode> binding() {
        return {[this] { return mode; },
                [this](InputMode m) {
                    writes.push_back(m);
                    mode = m;
                }};
    }
};

}  // namespace

TEST(ModeSegments, LockedDriveAsksForConsentAndKeepsTheMode) {
    KitFixture f;
    ModeOwner owner;
    ModeSegments segments(
        owner.binding(), false, [&] { ++owner.driveRequests; }, f.context());
    QAbstractButton* drive = segments.segment(InputMode::drive);
    EXPECT_EQ(drive->toolTip(), QStringLiteral("Click to enable Drive mode"));
    EXPECT_EQ(drive->text(), QStringLiteral("Drive"));
    EXPECT_EQ(segments.titleColor(InputMode::drive)(f.appearance), Theme::Palette::ink2(f.appearance));
    EXPECT_EQ(segments.titleColor(InputMode::dryRun)(f.appearance), Theme::Palette::ink(f.appearance));

    drive->click();
    EXPECT_EQ(owner.driveRequests, 1);
    EXPECT_TRUE(owner.writes.empty());
    EXPECT_EQ(owner.mode, InputMode::background);
    EXPECT_FALSE(drive->isChecked());

    // Without a consent action the locked segment does nothing at all.
    segments.setOnRequestDrive(nullptr);
    drive->click();
    EXPECT_EQ(owner.driveRequests, 1);
    EXPECT_TRUE(owner.writes.empty());
}

TEST(ModeSegments, ClicksWriteTheBindingEvenForTheSelectedMode) {
    KitFixture f;
    ModeOwner owner;
    ModeSegments segments(
        owner.binding(), true, [&] { ++owner.driveRequests; }, f.context());
    EXPECT_TRUE(segments.segment(InputMode::background)->isChecked());

    segments.segment(InputMode::background)->click();
    segments.segment(InputMode::drive)->click();
    EXPECT_EQ(owner.writes, (std::vector<InputMode>{InputMode::background, InputMode::drive}));
    EXPECT_EQ(owner.driveRequests, 0);
    EXPECT_TRUE(segments.segment(InputMode::drive)->isChecked());
    EXPECT_FALSE(segments.segment(InputMode::background)->isChecked());
    EXPECT_EQ(segments.segment(InputMode::drive)->toolTip(),
              QStringLiteral("Uses your real mouse and keyboard. Move to take over."));
}

TEST(ModeSegments, FollowsAModeChangedElsewhere) {
    KitFixture f;
    ModeOwner owner;
    ModeSegments segments(owner.binding(), true, nullptr, f.context());
    owner.mode = InputMode::dryRun;
    segments.refresh();
    EXPECT_TRUE(segments.segment(InputMode::dryRun)->isChecked());
    EXPECT_EQ(segments.segment(InputMode::dryRun)->font().weight(), QFont::DemiBold);
    EXPECT_EQ(segments.segment(InputMode::background)->font().weight(), QFont::Normal);
    EXPECT_TRUE(owner.writes.empty());
}

TEST(ModeSegments, SegmentLooks) {
    auto locked = ModeSegments::look(InputMode::drive, InputMode::drive, false);
    EXPECT_TRUE(locked.selected);
    EXPECT_TRUE(locked.locked);
    EXPECT_EQ(locked.help, "Click to enable Drive mode");
    auto dry = ModeSegments::look(InputMode::dryRun, InputMode::drive, false);
    EXPECT_FALSE(dry.selected);
    EXPECT_FALSE(dry.locked);
    EXPECT_EQ(dry.title, "Dry-run");
    EXPECT_EQ(dry.help, "Shows what it would do. Nothing is clicked.");
    EXPECT_FALSE(ModeSegments::look(InputMode::drive, InputMode::dryRun, true).locked);
}

TEST(ModeSegments, RowGeometry) {
    KitFixture f;
    ModeOwner owner;
    ModeSegments segments(owner.binding(), true, nullptr, f.context());
    segments.resize(300, segments.sizeHint().height());
    segments.show();
    EXPECT_EQ(segments.height(), 28);
    int x = 2;
    for (InputMode m : allInputModes) {
        QRect g = segments.segment(m)->geometry();
        EXPECT_EQ(g.top(), 2);
        EXPECT_EQ(g.height(), 24);
        EXPECT_EQ(g.left(), x);
        x = g.right() + 1 + 2;
    }
    EXPECT_NEAR(segments.segment(InputMode::dryRun)->width(), segments.segment(InputMode::drive)->width(), 1);
}
