// The Safety, Privacy, Shortcuts, Voice and About panes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>

#include "app/kit/CanopySwitch.h"
#include "app/kit/KitLabel.h"
#include "app/onboarding/OnboardingCopy.h"
#include "app/settings/AboutForm.h"
#include "app/settings/PrivacyForm.h"
#include "app/settings/SettingsFixture.h"
#include "app/settings/SettingsSymbol.h"
#include "app/settings/ShortcutRecorderButton.h"
#include "app/settings/ShortcutsForm.h"
#include "app/settings/VoiceForm.h"
#include "core/text/TextCatalog.h"

using namespace taluvar;
using namespace std::chrono_literals;

namespace {

class PanesTest : public test::SettingsTest {
  protected:
    template <class Form>
    Form& form(SettingsPane pane) {
        return *static_cast<Form*>(view->form(pane));
    }
    void grant(bool screen, bool accessibility, bool microphone, bool input) {
        desktop->setScreenPermission(screen);
        desktop->setAccessibilityTrusted(accessibility);
        desktop->setMicrophonePermission(microphone ? MicrophonePermission::authorized
                                                    : MicrophonePermission::denied);
        desktop->setInputMonitoringPermission(input);
    }
};

// The interface language for one scope; English again after it.
struct InterfaceLanguage {
    explicit InterfaceLanguage(std::string_view code) { setInterfaceLanguage(code); }
    ~InterfaceLanguage() { setInterfaceLanguage("en"); }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

// ---- Privacy

TEST_F(PanesTest, EveryGrantShowsACheckAndOpenAndNoReopenNote) {
    grant(true, true, true, true);
    makeView(SettingsPane::privacy);
    auto& privacy = form<PrivacyForm>(SettingsPane::privacy);
    for (size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(privacy.permissionSymbol(row)->name(), "checkmark.circle.fill") << row;
        // The check is the only sign of a grant a screen reader could miss.
        EXPECT_EQ(privacy.permissionSymbol(row)->accessibleName(), QStringLiteral("Done")) << row;
        EXPECT_EQ(privacy.permissionButton(row)->text(), QStringLiteral("Open")) << row;
    }
    EXPECT_FALSE(privacy.reopenNote()->isVisible());
    privacy.permissionButton(0)->click();
    EXPECT_EQ(explained.size(), 1u);  // this desktop has no page for screen capture: it says what to check
}

TEST_F(PanesTest, OnboardingWaitsForEachGrantByThePrivacyPanesNameInEveryLanguage) {
    SettingsModel& m = makeModel(SettingsPane::privacy);
    for (const auto& [code, table] : TextCatalog::builtInTables()) {
        InterfaceLanguage language(code);
        for (OnboardingPage page :
             {OnboardingPage::microphone, OnboardingPage::screen, OnboardingPage::accessibility}) {
            const OnboardingCopy copy = OnboardingCopy::of(page);
            ASSERT_TRUE(copy.pane);
            const auto rows = m.permissionRows();
            auto row =
                std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.anchor == *copy.pane; });
            ASSERT_NE(row, rows.end());
            const QString waiting = QString::fromStdString(L(copy.waiting));
            EXPECT_TRUE(waiting.contains(QString::fromStdString(row->title), Qt::CaseInsensitive))
                << code << ": " << waiting.toStdString() << " / " << row->title;
        }
    }
}

TEST_F(PanesTest, AMissingMicrophoneAloneLeavesTheReopenNoteHidden) {
    grant(true, true, false, true);
    makeView(SettingsPane::privacy);
    auto& privacy = form<PrivacyForm>(SettingsPane::privacy);
    EXPECT_EQ(privacy.permissionButton(2)->text(), QStringLiteral("Allow"));
    EXPECT_EQ(privacy.permissionSymbol(2)->name(), "circle");
    EXPECT_FALSE(privacy.reopenNote()->isVisible());
    // "Allow" on a denied microphone opens the sound settings instead of asking.
    privacy.permissionButton(2)->click();
    ASSERT_EQ(openedPanes.size(), 1u);

    grant(false, true, false, true);
    view->model().perms().refresh();
    settle();
    EXPECT_TRUE(privacy.reopenNote()->isVisible());
    EXPECT_EQ(privacy.permissionButton(0)->text(), QStringLiteral("Allow"));
    EXPECT_EQ(privacy.permissionSymbol(0)->accessibleName(), QString());
    EXPECT_EQ(privacy.permissionSymbol(1)->accessibleName(), QStringLiteral("Done"));
}

TEST_F(PanesTest, OnlyThePrivacyPanePollsTheGrants) {
    grant(false, true, true, true);
    makeView(SettingsPane::general);
    PermissionsModel& perms = view->model().perms();
    EXPECT_FALSE(perms.polling());
    grant(true, true, true, true);
    EXPECT_FALSE(perms.screen());
    state->setSettingsPane(SettingsPane::privacy);
    EXPECT_TRUE(perms.polling());
    EXPECT_TRUE(perms.screen()) << "read at once when the pane appears";

    grant(false, true, true, true);
    advance(1s);
    EXPECT_FALSE(perms.screen());
    state->setSettingsPane(SettingsPane::voice);
    EXPECT_FALSE(perms.polling());
    grant(true, true, true, true);
    advance(3s);
    EXPECT_FALSE(perms.screen());

    // Back on the pane, and the window closed.
    state->setSettingsPane(SettingsPane::privacy);
    EXPECT_TRUE(perms.screen());
    view->hide();
    EXPECT_FALSE(perms.polling());
}

TEST_F(PanesTest, ComingBackToTheApplicationRereadsTheGrantsOnThePrivacyPane) {
    grant(false, true, true, true);
    makeView(SettingsPane::privacy);
    grant(true, true, true, true);
    view->model().applicationActivated();
    EXPECT_TRUE(view->model().perms().screen());
}

TEST_F(PanesTest, TheCaptureSwitchWritesTheSetting) {
    makeView(SettingsPane::privacy);
    auto& privacy = form<PrivacyForm>(SettingsPane::privacy);
    EXPECT_FALSE(privacy.seeSwitch()->isOn());
    privacy.seeSwitch()->face()->click();
    EXPECT_TRUE(state->settings().letModelSeeTaluvar());
    EXPECT_EQ(storedSetting("seeTaluvar"), JSONValue(true));
}

// ---- Shortcuts

TEST_F(PanesTest, TheCustomRowNamesTheRecordedShortcut) {
    makeView(SettingsPane::shortcuts);
    auto& shortcuts = form<ShortcutsForm>(SettingsPane::shortcuts);
    SettingsModel& m = view->model();
    EXPECT_EQ(m.talkKeyRowText(TalkKey::custom), "Custom…");
    EXPECT_FALSE(m.recorderLabel());

    // Choosing "Custom…" with nothing recorded selects it all the same.
    QComboBox* picker = shortcuts.talkKeyPicker();
    int custom = picker->findData(QStringLiteral("custom"));
    picker->setCurrentIndex(custom);
    Q_EMIT picker->activated(custom);
    EXPECT_EQ(state->settings().talkKey(), TalkKey::custom);
    EXPECT_FALSE(m.recorderLabel());

    state->settings().setTalkKey(TalkKey::rightOption);
    m.recordShortcut(49, TalkKeys::controlMask | TalkKeys::shiftMask);  // ⌃⇧Space
    settle();
    EXPECT_EQ(state->settings().talkKey(), TalkKey::custom);
    EXPECT_EQ(state->settings().customTalkKeyCode(), 49u);
    const std::string combo =
        TalkKeys::label(TalkKey::custom, 49, TalkKeys::controlMask | TalkKeys::shiftMask);
    EXPECT_EQ(m.talkKeyRowText(TalkKey::custom), "Custom (" + combo + ")");
    EXPECT_EQ(m.recorderLabel(), combo);
    EXPECT_EQ(picker->currentText().toStdString(), "Custom (" + combo + ")");
}

TEST_F(PanesTest, ThePickerLeavesOutFnWhereTheDesktopNeverSeesIt) {
    make();
    state->settings().setTalkKey(TalkKey::fnKey);
    makeView(SettingsPane::shortcuts);
    QComboBox* picker = form<ShortcutsForm>(SettingsPane::shortcuts).talkKeyPicker();
    EXPECT_EQ(picker->count(), static_cast<int>(allTalkKeys.size()));
    EXPECT_EQ(picker->currentData().toString(), QStringLiteral("fn"));

    desktop->hotKeys()->hide(TalkKeys::fnKeyCode);
    makeView(SettingsPane::shortcuts);
    picker = form<ShortcutsForm>(SettingsPane::shortcuts).talkKeyPicker();
    EXPECT_EQ(picker->count(), static_cast<int>(allTalkKeys.size()) - 1);
    EXPECT_EQ(picker->findData(QStringLiteral("fn")), -1);
    EXPECT_EQ(picker->currentIndex(), -1) << "no other row claims the stored Fn";
    EXPECT_EQ(state->settings().talkKey(), TalkKey::fnKey) << "the stored value stays";
}

TEST_F(PanesTest, TheRecorderKnowsKeysByTheirScanCodes) {
    makeView(SettingsPane::shortcuts);
    ShortcutRecorderButton* recorder = form<ShortcutsForm>(SettingsPane::shortcuts).recorder();
    int alerts = 0;
    recorder->alert = [&alerts] { ++alerts; };
    recorder->startRecording();
    // Shift+1 as a desktop delivers it: the shifted symbol, and the scan code of
    // the key (the simulated desktop's scan codes are the portable codes).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 18, 0x21, 0, QStringLiteral("!"));
    QCoreApplication::sendEvent(recorder, &press);
    EXPECT_EQ(alerts, 0);
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(state->settings().talkKey(), TalkKey::custom);
    EXPECT_EQ(state->settings().customTalkKeyCode(), 18u);
    EXPECT_EQ(state->settings().customTalkModifiers(), TalkKeys::shiftMask);
}

TEST_F(PanesTest, PresetRowsSayWhenTheSystemUsesThemAndRightOptionNeverClashes) {
    make();
    // The system's store with ⌃Space enabled.
    JSONValue store = JSONValue::object(
        {{"60", JSONValue::object(
                    {{"enabled", true},
                     {"value", JSONValue::object({{"parameters", JSONValue::array({32, 49, 262144})}})}})}});
    SettingsServices s = services();
    s.systemShortcuts = [store] { return std::optional<JSONValue>(store); };
    SettingsModel m(*state, std::move(s));
    EXPECT_EQ(m.talkKeyRowText(TalkKey::ctrlSpace),
              TalkKeys::label(TalkKey::ctrlSpace, 0, 0) + " (used by the system)");
    EXPECT_EQ(m.talkKeyRowText(TalkKey::f5), TalkKeys::label(TalkKey::f5, 0, 0));
    EXPECT_EQ(m.talkKeyRowText(TalkKey::rightOption), "Right Alt (no conflict)");
    EXPECT_EQ(m.talkKeyRowText(TalkKey::none), "Off");
}

TEST_F(PanesTest, UseRightOptionClearsAConflict) {
    makeView(SettingsPane::shortcuts);
    auto& shortcuts = form<ShortcutsForm>(SettingsPane::shortcuts);
    EXPECT_FALSE(shortcuts.conflictRow()->isVisible());
    state->settings().setTalkKey(TalkKey::ctrlSpace);
    state->setHotkeyConflict("⌃Space is taken by another application.");
    settle();
    ASSERT_TRUE(shortcuts.conflictRow()->isVisible());
    EXPECT_EQ(shortcuts.conflictText()->text(), QStringLiteral("⌃Space is taken by another application."));
    shortcuts.useRightOptionButton()->click();
    EXPECT_EQ(state->settings().talkKey(), TalkKey::rightOption);

    QComboBox* mode = shortcuts.talkModePicker();
    mode->setCurrentIndex(mode->findData(QStringLiteral("toggle")));
    Q_EMIT mode->activated(mode->currentIndex());
    EXPECT_EQ(state->settings().talkMode(), "toggle");
}

// ---- Voice

TEST_F(PanesTest, TheNowLineFollowsTheEngineTheKeysAndTheLanguage) {
    desktop->setSpeechLocales({{"en-US", "English"}, {"de-DE", "Deutsch"}},
                              {{"en-US", true, true}, {"de-DE", false, true}}, "en-US", {"en-US"});
    make();
    state->settings().setProvider("OpenAI");
    SettingsModel& m = makeModel(SettingsPane::voice);
    const std::string cloud = m.voiceNowLine();
    EXPECT_EQ(cloud.rfind("Now: this computer.", 0), 0u) << "no cloud key: on this computer, English offline";
    state->settings().setVoiceLocale("de-DE");
    EXPECT_EQ(m.voiceNowLine().rfind("Now: on-device speech recognition.", 0), 0u);

    keychain->save("k", "OPENAI_API_KEY");
    EXPECT_EQ(m.voiceNowLine().rfind("Now: your model provider.", 0), 0u);
    state->settings().setProvider("Local");  // an ollama provider never uses the cloud
    EXPECT_EQ(m.voiceNowLine().rfind("Now: on-device speech recognition.", 0), 0u);
    state->settings().setVoiceEngine("mac");
    EXPECT_EQ(m.voiceNowLine().rfind("Now: this computer only.", 0), 0u);
}

TEST_F(PanesTest, TheSpokenLanguagesAreNamedInTheInterfaceLanguage) {
    desktop->setSpeechLocales({{"en-US", "English"}, {"fr", "Français"}},
                              {{"en-US", true, true}, {"fr", true, true}}, "en-US", {"en-US"});
    make();
    InterfaceLanguage german("de");
    makeView(SettingsPane::voice);
    QComboBox* picker = form<VoiceForm>(SettingsPane::voice).localePicker();
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(picker->findData(QStringLiteral("en-US"))).toStdString(),
              "Englisch (Vereinigte Staaten)");
    EXPECT_EQ(picker->itemText(picker->findData(QStringLiteral("fr"))).toStdString(), "Französisch");
}

TEST_F(PanesTest, StoredValuesOutsideThePickersSelectNoRow) {
    desktop->setSpeechLocales({{"en-US", "English"}}, {{"en-US", true, true}}, "en-US", {"en-US"});
    make();
    state->settings().setLiveProvider("elsewhere:model");
    state->settings().setVoiceLocale("fr-FR");
    makeView(SettingsPane::voice);
    auto& voice = form<VoiceForm>(SettingsPane::voice);
    EXPECT_EQ(voice.liveEnginePicker()->currentIndex(), -1);
    EXPECT_EQ(voice.liveDescription()->text().toStdString(), state->liveEngineDescription());
    EXPECT_EQ(voice.localePicker()->currentIndex(), -1);
    ASSERT_EQ(voice.localePicker()->count(), 2);
    EXPECT_EQ(voice.localePicker()->itemText(0), QStringLiteral("Same as this computer"));
    EXPECT_EQ(voice.localePicker()->itemData(1).toString(), QStringLiteral("en-US"));

    QComboBox* live = voice.liveEnginePicker();
    live->setCurrentIndex(live->findData(QStringLiteral("handsfree:auto")));
    Q_EMIT live->activated(live->currentIndex());
    EXPECT_EQ(state->settings().liveProvider(), "handsfree:auto");
}

// ---- About

TEST_F(PanesTest, TheAboutPaneGivesTheVersionInOneSentence) {
    makeView(SettingsPane::about);
    EXPECT_EQ(form<AboutForm>(SettingsPane::about).versionLabel()->text(),
              QStringLiteral("Version 0.2.0. Open source, model-agnostic."));
}

}  // namespace
