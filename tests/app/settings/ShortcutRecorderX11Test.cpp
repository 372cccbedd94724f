// The shortcut recorder fed by the X display: key events as the X11 platform
// delivers them, and real key presses from another XTest client.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <ostream>

#include "app/settings/ShortcutRecorderButton.h"
#include "app/state/TalkKey.h"
#include "backends/x11/X11KeyboardLayoutSource.h"
#include "support/QtEventLoop.h"
#include "support/X11InputRig.h"

namespace taluvar::test {
namespace {

struct Recorded {
    uint32_t keyCode;
    uint32_t modifiers;
    friend bool operator==(const Recorded&, const Recorded&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Recorded& r) {
        return out << "(" << r.keyCode << ", 0x" << std::hex << r.modifiers << std::dec << ")";
    }
};

class ShortcutRecorderX11 : public testing::Test {
  protected:
    LayoutGuard restore;
    std::shared_ptr<X11KeyboardLayoutSource> layouts = X11KeyboardLayoutSource::create().value();
    std::vector<Recorded> recorded;
    int alerts = 0;
    ShortcutRecorderButton button{
        std::nullopt,
        [this](uint32_t code, uint32_t mods) {
            recorded.push_back({code, mods});
        },
        [this](uint32_t scanCode) { return layouts->keyCodeForScanCode(scanCode); }};

    void SetUp() override {
        button.alert = [this] { ++alerts; };
    }

    // Presses each combination with another client's XTest and expects the
    // recorder to record it as given, without an alert.
    template <size_t N>
    void pressOnTheDisplay(const std::pair<const char*, Recorded> (&presses)[N]) {
        button.show();
        button.activateWindow();
        button.raise();
        ASSERT_TRUE(waitUntil([this] { return button.isActiveWindow(); }, 5000));
        for (const auto& [keys, expected] : presses) {
            SCOPED_TRACE(keys);
            recorded.clear();
            button.startRecording();
            ASSERT_EQ(std::system((std::string("xdotool key ") + keys).c_str()), 0);
            EXPECT_TRUE(waitUntil([this] { return !recorded.empty(); }, 5000));
            EXPECT_EQ(recorded, std::vector<Recorded>{expected});
        }
        EXPECT_EQ(alerts, 0);
    }
};

// Symptom guarded against: Shift+1 arriving as "!" beeped, Home, End, Page
// Up/Down, Insert and non-US letters could not be recorded, and keypad digits
// were recorded as the digits of the main row.
TEST_F(ShortcutRecorderX11, KeyEventsAsTheDisplayDeliversThemRecordTheKeysPosition) {
    struct Case {
        const char* layout;
        const char* what;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        uint32_t xKeycode;
        uint32_t keysym;
        Recorded expected;
    };
    const auto ctrl = Qt::ControlModifier;
    const uint32_t control = TalkKeys::controlMask;
    const Case cases[] = {
        {"us", "Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 10, 0x21, {18, TalkKeys::shiftMask}},
        {"us", "Ctrl+Home", Qt::Key_Home, ctrl, 110, 0xff50, {115, control}},
        {"us", "Ctrl+End", Qt::Key_End, ctrl, 115, 0xff57, {119, control}},
        {"us", "Ctrl+Page Up", Qt::Key_PageUp, ctrl, 112, 0xff55, {116, control}},
        {"us", "Ctrl+Page Down", Qt::Key_PageDown, ctrl, 117, 0xff56, {121, control}},
        {"us", "Ctrl+Insert", Qt::Key_Insert, ctrl, 118, 0xff63, {114, control}},
        {"us", "Ctrl+keypad 1", Qt::Key_1, ctrl | Qt::KeypadModifier, 87, 0xffb1, {83, control}},
        {"us", "Ctrl+keypad 0", Qt::Key_0, ctrl | Qt::KeypadModifier, 90, 0xffb0, {82, control}},
        {"us", "Alt+1", Qt::Key_1, Qt::AltModifier, 10, 0x31, {18, TalkKeys::optionMask}},
        {"de", "Ctrl+Ö", Qt::Key_Odiaeresis, ctrl, 47, 0xf6, {41, control}},
        {"de", "Ctrl+ß", Qt::Key_ssharp, ctrl, 20, 0xdf, {27, control}},
        {"de", "Ctrl+Z", Qt::Key_Z, ctrl, 29, 0x7a, {16, control}},
        {"de", "Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 10, 0x21, {18, TalkKeys::shiftMask}},
    };
    std::string current = "us";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.what);
        if (current != c.layout) {
            ASSERT_EQ(std::system((std::string("setxkbmap ") + c.layout).c_str()), 0);
            current = c.layout;
        }
        recorded.clear();
        alerts = 0;
        button.startRecording();
        QKeyEvent press(QEvent::KeyPress, c.qtKey, c.modifiers, c.xKeycode, c.keysym, 0);
        QCoreApplication::sendEvent(&button, &press);
        EXPECT_EQ(alerts, 0);
        EXPECT_EQ(recorded, std::vector<Recorded>{c.expected});
        EXPECT_FALSE(button.recording());
    }
}

// The same keys pressed on the display's keyboard by another client, on a German layout.
TEST_F(ShortcutRecorderX11, KeysPressedOnTheDisplayAreRecordedInAnyLayout) {
    ASSERT_EQ(std::system("setxkbmap de"), 0);
    const std::pair<const char*, Recorded> presses[] = {
        {"ctrl+odiaeresis", {41, TalkKeys::controlMask}},
        {"shift+1", {18, TalkKeys::shiftMask}},
        {"ctrl+Home", {115, TalkKeys::controlMask}},
        {"ctrl+Next", {121, TalkKeys::controlMask}},
    };
    pressOnTheDisplay(presses);
}

// Symptom guarded against: a server whose keymap numbers the keys otherwise
// (the older XFree86 key codes put Home at 97, not 110) recorded other keys.
TEST_F(ShortcutRecorderX11, AKeymapThatNumbersItsKeysOtherwiseStillRecordsEachKey) {
    ASSERT_EQ(std::system("setxkbmap -keycodes xfree86 -layout us"), 0);
    const std::pair<const char*, Recorded> presses[] = {
        {"ctrl+Home", {115, TalkKeys::controlMask}},
        {"ctrl+Prior", {116, TalkKeys::controlMask}},
        {"ctrl+Insert", {114, TalkKeys::controlMask}},
        {"shift+1", {18, TalkKeys::shiftMask}},
    };
    pressOnTheDisplay(presses);
}

}  // namespace
}  // namespace taluvar::test
