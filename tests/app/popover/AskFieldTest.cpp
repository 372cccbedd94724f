// The request field, Continuous voice and the input mode with its consent.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest/QTest>

#include "app/kit/CanopySwitch.h"
#include "app/kit/InputModeTexts.h"
#include "app/kit/Keycap.h"
#include "app/kit/KitLabel.h"
#include "app/kit/LinkButton.h"
#include "app/kit/ModeSegments.h"
#include "app/popover/AskField.h"
#include "app/popover/DriveConsentCard.h"
#include "app/popover/ErrorBanner.h"
#include "app/popover/LiveToggle.h"
#include "app/popover/ModeSection.h"
#include "app/popover/PopoverFixture.h"
#include "app/popover/PopoverHeader.h"
#include "app/popover/PopoverTexts.h"
#include "app/popover/WrappedText.h"
#include "companion/model/Theme.h"

namespace taluvar {
namespace {

using popover::SendControl;
using test::PopoverTest;

TEST(PopoverSendControl, SendOnceTheDraftHoldsAVisibleCharacter) {
    struct Case {
        const char* draft;
        TalkKey key;
        SendControl control;
    };
    const Case cases[] = {
        {"", TalkKey::rightOption, SendControl::keycap},
        {"  \n\t ", TalkKey::ctrlSpace, SendControl::keycap},
        {"", TalkKey::none, SendControl::none},
        {" \n", TalkKey::none, SendControl::none},
        {"x", TalkKey::none, SendControl::send},
        {"  open the files \n", TalkKey::rightOption, SendControl::send},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.draft + "' " + std::string(TalkKeys::rawValue(c.key)));
        EXPECT_EQ(popover::sendControl(c.draft, c.key), c.control);
    }
}

TEST_F(PopoverTest, TypingSwapsTheKeyCapAndTheSendButton) {
    AskField* ask = popover().askField();
    EXPECT_EQ(ask->sendControl(), SendControl::keycap);
    EXPECT_TRUE(shown(ask->keycap()));
    EXPECT_FALSE(shown(ask->sendButton()));
    EXPECT_EQ(ask->keycap()->text(), kit::qstring(state->settings().talkKeyLabel()));
    EXPECT_FALSE(ask->keycap()->lit());
    EXPECT_EQ(ask->field()->placeholderText(), QStringLiteral("Ask Noravel to do something"));

    QTest::keyClicks(ask->field(), QStringLiteral("  "));
    EXPECT_EQ(state->draft(), "  ");
    EXPECT_EQ(ask->sendControl(), SendControl::keycap);
    QTest::keyClicks(ask->field(), QStringLiteral("o"));
    EXPECT_EQ(state->draft(), "  o");
    EXPECT_TRUE(shown(ask->sendButton()));
    EXPECT_FALSE(shown(ask->keycap()));
    EXPECT_EQ(ask->sendButton()->accessibleName(), QStringLiteral("Send"));

    // A draft the state empties empties the field; without a talk key nothing sits at its end.
    state->settings().setTalkKey(TalkKey::none);
    state->setDraft("");
    EXPECT_EQ(ask->field()->text(), QString());
    EXPECT_EQ(ask->sendControl(), SendControl::none);
    EXPECT_FALSE(shown(ask->keycap()));
    EXPECT_FALSE(shown(ask->sendButton()));
    state->settings().setTalkKey(TalkKey::f5);
    EXPECT_EQ(ask->keycap()->text(), QStringLiteral("F5"));
}

TEST_F(PopoverTest, ReturnHandsTheDraftToTheState) {
    storeKey();
    desktop->setScreenPermission(true);
    desktop->setAccessibilityTrusted(true);
    storeSetting("autoStartBrain", false);
    make();
    int submitted = 0;
    state->onTaskSubmitted = [&] { ++submitted; };
    AskField* ask = popover().askField();

    // White space alone: nothing happens and the text stays.
    QTest::keyClicks(ask->field(), QStringLiteral("   "));
    QTest::keyClick(ask->field(), Qt::Key_Return);
    EXPECT_EQ(ask->field()->text(), QStringLiteral("   "));
    EXPECT_EQ(submitted, 0);
    EXPECT_TRUE(sessions.empty());

    QTest::keyClicks(ask->field(), QStringLiteral("open the files "));
    QTest::keyClick(ask->field(), Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(state->pendingText(), std::vector<std::string>{"open the files"});
    EXPECT_EQ(ask->field()->text(), QString());
    EXPECT_EQ(ask->sendControl(), SendControl::keycap);

    // The send button does the same.
    QTest::keyClicks(ask->field(), QStringLiteral("rename the deck"));
    ask->sendButton()->click();
    EXPECT_EQ(submitted, 2);
    EXPECT_EQ(state->pendingText(), (std::vector<std::string>{"open the files", "rename the deck"}));
}

TEST_F(PopoverTest, RefusedRequestKeepsTheTextAndShowsTheRemedy) {
    PopoverView& v = popover();
    AskField* ask = v.askField();
    QTest::keyClicks(ask->field(), QStringLiteral("open the files"));
    QTest::keyClick(ask->field(), Qt::Key_Return);
    EXPECT_EQ(ask->field()->text(), QStringLiteral("open the files"));
    ASSERT_TRUE(shown(v.errorBanner()));
    EXPECT_EQ(v.errorBanner()->remedyButton()->text(), QStringLiteral("Open Settings"));
}

TEST_F(PopoverTest, FieldBorderFollowsItsFocus) {
    PopoverView& v = popover();
    AskField* ask = v.askField();
    v.activateWindow();
    ask->field()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(ask->field()->hasFocus());
    EXPECT_TRUE(v.askFocused());
    // The border's middle on the bottom edge is the accent while focused.
    QPoint edge =
        ask->mapTo(&v, QPoint(ask->row()->geometry().center().x(), ask->row()->geometry().bottom()));
    QColor focused = QColor::fromRgba(test::rendered(v).pixel(edge));
    EXPECT_GT(focused.blue(), focused.red() + 60);

    v.header()->setFocus(Qt::MouseFocusReason);
    ask->clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(v.askFocused());
    QColor plain = QColor::fromRgba(test::rendered(v).pixel(edge));
    EXPECT_LT(std::abs(plain.blue() - plain.red()), 20);

    // Sending keeps the focus in the field.
    ask->field()->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(ask->field(), QStringLiteral("x"));
    QTest::keyClick(ask->field(), Qt::Key_Return);
    EXPECT_TRUE(ask->field()->hasFocus());
}

TEST_F(PopoverTest, MicrophoneButtonAsksForListeningAndShowsIt) {
    AskField* ask = popover().askField();
    QAbstractButton* mic = ask->micButton();
    EXPECT_EQ(mic->accessibleName(), QStringLiteral("Talk"));
    // Inside the circle, clear of the glyph.
    const QPoint inside(mic->width() / 2 - 9, mic->height() / 2);
    QColor idle = QColor::fromRgba(test::rendered(*mic).pixel(inside));
    EXPECT_EQ(qAlpha(idle.rgba()), 0);
    mic->click();
    EXPECT_EQ(hostCalls, std::vector<std::string>{"startListening"});
    // The voice operations report listening; the button follows.
    state->setListeningFlag(true);
    EXPECT_EQ(mic->accessibleName(), QStringLiteral("Stop listening"));
    QColor filled = QColor::fromRgba(test::rendered(*mic).pixel(inside));
    EXPECT_EQ(filled.rgb(), resolved(Theme::Palette::canopy).rgb());
    mic->click();
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"startListening", "stopListening"}));
}

TEST_F(PopoverTest, ContinuousVoiceShowsWhatTheStateSays) {
    LiveToggle* live = popover().modeSection()->liveToggle();
    state->setLiveDetail("Gemini · 1 fps");
    EXPECT_EQ(live->caption()->text(), QStringLiteral("Talk continuously without holding keys"));
    EXPECT_FALSE(live->lit());
    EXPECT_EQ(resolved(live->symbolColor()), resolved(Theme::Palette::canopy));
    EXPECT_FALSE(live->liveSwitch()->isOn());

    // Both controls only ask.
    live->liveButton()->click();
    live->liveSwitch()->face()->click();
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"live on", "live on"}));
    EXPECT_FALSE(live->liveSwitch()->isOn());

    state->setLiveFlag(true);
    EXPECT_TRUE(live->lit());
    EXPECT_TRUE(live->liveSwitch()->isOn());
    EXPECT_EQ(live->caption()->text(), QStringLiteral("Gemini · 1 fps"));
    EXPECT_EQ(resolved(live->symbolColor()), QColor(Qt::white));
    state->setLiveDetail(std::nullopt);
    EXPECT_EQ(live->caption()->text(), QStringLiteral("Listening and watching"));
    live->liveSwitch()->face()->click();
    EXPECT_EQ(hostCalls.back(), "live off");
    EXPECT_EQ(live->liveButton()->accessibleName(), QStringLiteral("Continuous voice"));
    EXPECT_EQ(live->liveSwitch()->face()->accessibleName(), QStringLiteral("Continuous voice"));
    EXPECT_FALSE(shown(live->liveSwitch()->label()));
}

TEST_F(PopoverTest, LiveErrorShowsOnceLiveIsOff) {
    LiveToggle* live = popover().modeSection()->liveToggle();
    state->setLiveFlag(true);
    state->setLiveError("The microphone is <off>.");
    EXPECT_FALSE(shown(live->errorLine()));
    EXPECT_EQ(resolved(live->symbolColor()), QColor(Qt::white));

    state->setLiveFlag(false);
    ASSERT_TRUE(shown(live->errorLine()));
    EXPECT_EQ(live->errorText()->text(), QStringLiteral("The microphone is <off>."));
    EXPECT_EQ(live->errorText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(resolved(live->symbolColor()), resolved(Theme::Palette::cutaway));

    live->errorDismiss()->click();
    EXPECT_FALSE(state->liveError());
    EXPECT_FALSE(state->live());
    EXPECT_TRUE(hostCalls.empty());
    EXPECT_FALSE(shown(live->errorLine()));
    EXPECT_EQ(resolved(live->symbolColor()), resolved(Theme::Palette::canopy));
}

TEST_F(PopoverTest, ModeNoteNamesTheModeUnlessTheDemoDryRuns) {
    ModeSection* mode = popover().modeSection();
    for (InputMode m : allInputModes) {
        SCOPED_TRACE(std::string(rawValue(m)));
        state->settings().setProvider("OpenAI");
        state->settings().setMode(m);
        EXPECT_EQ(mode->note()->text(), kit::qstring(note(m)));
        state->settings().setProvider("Demo");
        EXPECT_EQ(mode->note()->text(),
                  QStringLiteral("The Demo model always runs as a dry run: it plans and clicks nothing."));
    }
    state->settings().setProvider("OpenAI");
    state->settings().setMode(InputMode::dryRun);
    mode->segments()->segment(InputMode::background)->click();
    EXPECT_EQ(state->settings().mode(), InputMode::background);
    EXPECT_EQ(mode->note()->text(), QStringLiteral("Works inside the target app. Your pointer stays put."));
}

TEST_F(PopoverTest, DriveNeedsConsentFromTheCard) {
    PopoverView& v = popover();
    ModeSection* mode = v.modeSection();
    ASSERT_FALSE(state->settings().driveConsent());
    EXPECT_FALSE(shown(mode->consentCard()));
    QAbstractButton* drive = mode->segments()->segment(InputMode::drive);

    drive->click();
    EXPECT_EQ(state->settings().mode(), InputMode::background);
    EXPECT_TRUE(v.confirmingDrive());
    EXPECT_TRUE(shown(mode->consentCard()));
    EXPECT_FALSE(shown(mode->note()));
    mode->consentCard()->cancelButton()->click();
    EXPECT_FALSE(v.confirmingDrive());
    EXPECT_FALSE(shown(mode->consentCard()));
    EXPECT_EQ(state->settings().mode(), InputMode::background);
    EXPECT_FALSE(state->settings().driveConsent());

    drive->click();
    EXPECT_EQ(mode->consentCard()->enableButton()->text(), QStringLiteral("Enable Drive"));
    mode->consentCard()->enableButton()->click();
    EXPECT_TRUE(state->settings().driveConsent());
    EXPECT_EQ(storedSetting("driveConsent"), JSONValue(true));
    EXPECT_EQ(state->settings().mode(), InputMode::drive);
    EXPECT_FALSE(v.confirmingDrive());
    EXPECT_FALSE(shown(mode->consentCard()));
    EXPECT_EQ(mode->note()->text(), QStringLiteral("Uses your real mouse and keyboard. Move to take over."));

    // With consent the segment chooses Drive at once.
    state->settings().setMode(InputMode::dryRun);
    drive->click();
    EXPECT_EQ(state->settings().mode(), InputMode::drive);
    EXPECT_FALSE(shown(mode->consentCard()));
}

TEST_F(PopoverTest, ConsentGivenElsewhereHidesTheCard) {
    ModeSection* mode = popover().modeSection();
    mode->segments()->segment(InputMode::drive)->click();
    ASSERT_TRUE(shown(mode->consentCard()));
    state->settings().setDriveConsent(true);  // the settings window
    EXPECT_FALSE(shown(mode->consentCard()));
    EXPECT_TRUE(shown(mode->note()));
    EXPECT_EQ(state->settings().mode(), InputMode::background);
}

}  // namespace
}  // namespace taluvar
