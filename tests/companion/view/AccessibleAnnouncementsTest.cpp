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
    QAccessibleInterface* alert =
        QAccessible::queryAccessibleInterface(sink.statusObject(Announcements::Priority::high));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    EXPECT_EQ(status->parent(), app);
    EXPECT_EQ(status->text(QAccessible::Name), QString());

    sink.announce("Noravel is Thinking", Announcements::Priority::medium);
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Noravel is Thinking"));
    sink.announce("Noravel wants to delete 3 files in 5 seconds", Announcements::Priority::high);
    // The priority is told by the object that speaks: a status bar waits, an alert interrupts.
    EXPECT_EQ(alert->text(QAccessible::Name), QStringLiteral("Noravel wants to delete 3 files in 5 seconds"));
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Noravel is Thinking"));
    EXPECT_EQ(status->text(QAccessible::Description), QString());
}

// Symptom guarded against: a status object that no one walking the
// application's tree could find, so screen readers did not follow it.
TEST(AccessibleAnnouncements, TheApplicationListsBothStatusObjectsAmongItsChildren) {
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    int before = app->childCount();
    {
        AccessibleAnnouncements sink;
        app = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
        ASSERT_EQ(app->childCount(), before + 2);
        for (auto priority : {Announcements::Priority::medium, Announcements::Priority::high}) {
            QAccessibleInterface* status = QAccessible::queryAccessibleInterface(sink.statusObject(priority));
            int index = app->indexOfChild(status);
            ASSERT_GE(index, 0);
            EXPECT_EQ(app->child(index), status);
        }
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(QCoreApplication::instance())->childCount(), before);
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
