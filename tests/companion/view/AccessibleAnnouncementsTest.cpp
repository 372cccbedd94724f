#include <QAccessible>
#include <QCoreApplication>

#include "companion/model/BuddyModel.h"
#include "companion/model/ManualMediaClock.h"
#include "companion/view/AccessibleAnnouncements.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

TEST(AccessibleAnnouncements, TheStatusObjectIsNamedByTheLatestAnnouncement) {
    AccessibleAnnouncements sink;
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(sink.statusObject());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->parent(), QAccessible::queryAccessibleInterface(QCoreApplication::instance()));
    EXPECT_EQ(status->text(QAccessible::Name), QString());

    sink.announce("Noravel is Thinking", Announcements::Priority::medium);
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Noravel is Thinking"));
    EXPECT_EQ(status->text(QAccessible::Description), QStringLiteral("polite"));
    sink.announce("Noravel wants to delete 3 files in 5 seconds", Announcements::Priority::high);
    EXPECT_EQ(status->text(QAccessible::Name),
              QStringLiteral("Noravel wants to delete 3 files in 5 seconds"));
    EXPECT_EQ(status->text(QAccessible::Description), QStringLiteral("assertive"));
}

TEST(AccessibleAnnouncements, TheBuddysStateChangesReachIt) {
    AccessibleAnnouncements sink;
    ManualMediaClock clock(100);
    SettableAccessibilityOptions options;
    BuddyModel model(BuddyModel::Services{clock, options, sink, nullptr, Point{}});
    model.set(BuddyState::thinking);
    EXPECT_EQ(sink.text(), QStringLiteral("Noravel is Thinking"));
    model.requestConfirm("c1", "Delete 3 Files", 5);
    EXPECT_EQ(sink.text(), QStringLiteral("Noravel wants to delete 3 files in 5 seconds"));
    EXPECT_EQ(sink.priority(), Announcements::Priority::high);
}

}  // namespace
}  // namespace taluvar::test
