#include "app/settings/ShortcutRecorderButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>
#include <vector>

#include "core/commands/Keys.h"

namespace taluvar {
namespace {

// A window with a text field that has the focus, a window shortcut on
// Control-Space, and the recorder.
struct RecorderWindow {
    QWidget window;
    QLineEdit* field = new QLineEdit;
    QAction* shortcut = new QAction(&window);
    std::vector<std::pair<uint32_t, uint32_t>> recorded;
    int alerts = 0;
    int shortcuts = 0;
    ShortcutRecorderButton* button;

    RecorderWindow() {
        button = new ShortcutRecorderButton(std::nullopt, [this](uint32_t code, uint32_t mods) {
            recorded.emplace_back(code, mods);
            button->setCurrentLabel("⌃Space");
        });
        button->alert = [this] { ++alerts; };
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(button);
        shortcut->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Space));
        QObject::connect(shortcut, &QAction::triggered, [this] { ++shortcuts; });
        window.addAction(shortcut);
        window.show();
        window.activateWindow();
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    std::string title() const { return button->text().toStdString(); }
};

TEST(ShortcutRecorderButton, WhileArmedTakesEveryKeyAndRecordsTheFirstValidCombination) {
    RecorderWindow w;
    EXPECT_EQ(w.title(), "Record shortcut…");
    QTest::keyClick(w.field, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(w.shortcuts, 1) << "idle, the window's shortcut works";

    QTest::mouseClick(w.button, Qt::LeftButton);
    ASSERT_TRUE(w.button->recording());
    EXPECT_EQ(w.title(), "Press shortcut… (Esc to cancel)");

    QTest::keyClick(w.field, Qt::Key_A);
    QTest::keyClick(w.field, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(w.field->text(), QString()) << "the field saw none of it";
    EXPECT_EQ(w.alerts, 1) << "A alone is refused; Shift alone is silent";
    EXPECT_TRUE(w.button->recording());

    QTest::keyClick(w.field, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(w.recorded, (std::vector<std::pair<uint32_t, uint32_t>>{{49, 0x1000}}));
    EXPECT_EQ(w.shortcuts, 1) << "the window's shortcut did not fire";
    EXPECT_FALSE(w.button->recording());
    EXPECT_EQ(w.title(), "⌃Space");

    QTest::keyClick(w.field, Qt::Key_B);
    EXPECT_EQ(w.field->text(), QStringLiteral("b")) << "keys reach the application again";
}

TEST(ShortcutRecorderButton, EscASecondClickOrHidingDisarmsWithoutRecording) {
    RecorderWindow w;
    QTest::mouseClick(w.button, Qt::LeftButton);
    QTest::keyClick(w.field, Qt::Key_Escape, Qt::MetaModifier);
    EXPECT_FALSE(w.button->recording());

    QTest::mouseClick(w.button, Qt::LeftButton);
    QTest::mouseClick(w.button, Qt::LeftButton);
    EXPECT_FALSE(w.button->recording());

    QTest::mouseClick(w.button, Qt::LeftButton);
    w.window.hide();
    EXPECT_FALSE(w.button->recording());
    EXPECT_EQ(w.title(), "Record shortcut…");
    QTest::keyClick(w.field, Qt::Key_F5);
    EXPECT_TRUE(w.recorded.empty());
    EXPECT_EQ(w.alerts, 0);
}

TEST(ShortcutRecorderButton, KeysAreKnownByTheDesktopsScanCodeElseByTheirQtKey) {
    auto scanCodes = [](uint32_t scan) -> std::optional<uint16_t> {
        return scan == 65 ? std::optional<uint16_t>(49) : std::nullopt;
    };
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, 65, 0x20, 0);
    RecorderKeyPress p = ShortcutRecorderButton::keyPress(space, scanCodes);
    EXPECT_EQ(p.keyCode, 49);
    EXPECT_EQ(p.flags, Keys::controlMask | Keys::optionMask);
    EXPECT_FALSE(p.modifierOnly);

    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 200, 0, 0);
    EXPECT_FALSE(ShortcutRecorderButton::keyPress(unknown, scanCodes).keyCode);

    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::ShiftModifier | Qt::MetaModifier);
    p = ShortcutRecorderButton::keyPress(f12, scanCodes);
    EXPECT_EQ(p.keyCode, 111);
    EXPECT_EQ(p.flags, Keys::shiftMask | Keys::commandMask);

    QKeyEvent super(QEvent::KeyPress, Qt::Key_Super_L, Qt::NoModifier);
    EXPECT_TRUE(ShortcutRecorderButton::keyPress(super, {}).modifierOnly);
}

}  // namespace
}  // namespace taluvar
