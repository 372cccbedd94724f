// The API keys section: storing, replacing and removing keys in the keychain.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "app/kit/KitLabel.h"
#include "app/settings/ModelsForm.h"
#include "app/settings/SettingsFixture.h"

using namespace taluvar;

namespace {

// A keychain whose saves fail a given number of times, recording every call.
class FlakyKeychain final : public KeychainStore {
  public:
    std::optional<std::string> read(const std::string& account) override { return inner.read(account); }
    bool has(const std::string& account) override { return inner.has(account); }
    bool save(const std::string& key, const std::string& account) override {
        calls.push_back("save " + account);
        if (failures > 0) {
            --failures;
            return false;
        }
        return inner.save(key, account);
    }
    bool remove(const std::string& account) override {
        calls.push_back("remove " + account);
        return inner.remove(account);
    }
    sim::MemoryKeychain inner;
    int failures = 0;
    std::vector<std::string> calls;
};

class KeysTest : public test::SettingsTest {
  protected:
    ModelsForm& form() { return *static_cast<ModelsForm*>(view->form(SettingsPane::models)); }
};

TEST_F(KeysTest, APastedKeyIsStoredWithoutItsLineBreakAndStartsATestOfTheChosenProvider) {
    make();
    state->settings().setProvider("OpenAI");
    makeView(SettingsPane::models);
    brain->isRunning = true;
    ASSERT_TRUE(form().entryRow()->isVisible());
    EXPECT_FALSE(form().saveButton()->isEnabled());

    clipboard = "  \n";
    form().pasteButton()->click();  // nothing usable: nothing happens
    EXPECT_EQ(view->model().keyDraft(), "");
    clipboard = "sk-live-123\n";
    form().pasteButton()->click();
    settle();
    EXPECT_EQ(form().keyField()->text(), QStringLiteral("sk-live-123"));
    EXPECT_EQ(form().keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(keychain->read("OPENAI_API_KEY"), std::nullopt);  // pasting does not save
    form().saveButton()->click();
    settle();
    EXPECT_EQ(keychain->read("OPENAI_API_KEY"), "sk-live-123");
    EXPECT_EQ(restarts(), 1u);
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].key, "sk-live-123");
    EXPECT_TRUE(form().savedRow()->isVisible());
    EXPECT_FALSE(form().entryRow()->isVisible());
    EXPECT_EQ(form().keyPicker()->currentText(), QStringLiteral("OpenAI (OPENAI_API_KEY) · Saved"));
}

TEST_F(KeysTest, AKeyForAnotherAccountStartsNoTestButStillTellsTheBrain) {
    make();
    state->settings().setProvider("OpenAI");
    SettingsModel& m = makeModel();
    brain->isRunning = true;
    m.chooseKeyAccount("ANTHROPIC_API_KEY");
    m.editKeyDraft("sk-ant");
    m.saveCurrentKey();
    EXPECT_EQ(keychain->read("ANTHROPIC_API_KEY"), "sk-ant");
    EXPECT_TRUE(tests.empty());
    EXPECT_EQ(restarts(), 1u);
}

TEST_F(KeysTest, OnlyWhiteSpaceIsNeverSaved) {
    make();
    SettingsModel& m = makeModel();
    m.editKeyDraft(" \t\n ");
    EXPECT_FALSE(m.canSaveKey());
    m.saveCurrentKey();
    EXPECT_EQ(keychain->count(), 0u);
    EXPECT_FALSE(m.saveFailed());
}

TEST_F(KeysTest, RemoveDropsTheSavedSuffixAndShowsTheEntryRow) {
    make();
    state->settings().setProvider("Gemini");
    keychain->save("g-1", "GEMINI_API_KEY");
    makeView(SettingsPane::models);
    ASSERT_TRUE(form().savedRow()->isVisible());
    EXPECT_EQ(view->model().labelForKeyAccount("GEMINI_API_KEY"), "Gemini (GEMINI_API_KEY) · Saved");
    bool flipped = view->model().keySaved();
    form().removeButton()->click();
    settle();
    EXPECT_FALSE(keychain->has("GEMINI_API_KEY"));
    EXPECT_NE(view->model().keySaved(), flipped);
    EXPECT_EQ(form().keyPicker()->currentText(), QStringLiteral("Gemini (GEMINI_API_KEY)"));
    EXPECT_TRUE(form().entryRow()->isVisible());
    EXPECT_FALSE(form().savedRow()->isVisible());
}

TEST_F(KeysTest, ReplaceShowsAMaskedEntryAndAnotherAccountDropsIt) {
    make();
    state->settings().setProvider("OpenAI");
    keychain->save("old", "OPENAI_API_KEY");
    makeView(SettingsPane::models);
    form().replaceButton()->click();
    settle();
    ASSERT_TRUE(form().entryRow()->isVisible());
    EXPECT_EQ(form().keyField()->echoMode(), QLineEdit::Password);
    form().keyField()->insert(QStringLiteral("sk-typed"));
    form().eyeButton()->click();
    settle();
    EXPECT_EQ(form().keyField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form().eyeButton()->toolTip(), QStringLiteral("Hide key"));

    QComboBox* picker = form().keyPicker();
    int index = picker->findData(QStringLiteral("GEMINI_API_KEY"));
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
    settle();
    EXPECT_FALSE(view->model().replacing());
    EXPECT_FALSE(view->model().showKey());
    EXPECT_EQ(form().keyField()->text(), QString());
    EXPECT_EQ(keychain->read("OPENAI_API_KEY"), "old");
    EXPECT_EQ(form().keyHint()->text().toStdString(), BrainLaunch::provider("Gemini").keyHint);
}

TEST_F(KeysTest, AccountsNoProviderOwnsAreLabelledByTheirName) {
    make();
    SettingsModel& m = makeModel();
    EXPECT_EQ(m.labelForKeyAccount("ELEVENLABS_API_KEY"), "ELEVENLABS_API_KEY");
    keychain->save("x", "ELEVENLABS_API_KEY");
    EXPECT_EQ(m.labelForKeyAccount("ELEVENLABS_API_KEY"), "ELEVENLABS_API_KEY · Saved");
}

TEST_F(KeysTest, AProviderWithoutAKeyAccountKeepsTheAccountAndTheDraft) {
    make();
    state->settings().setProvider("Kimi");
    SettingsModel& m = makeModel();
    EXPECT_EQ(m.keyAccount(), "MOONSHOT_API_KEY");
    m.editKeyDraft("sk-half");
    state->settings().setProvider("Demo");
    EXPECT_EQ(m.keyAccount(), "MOONSHOT_API_KEY");
    EXPECT_EQ(m.keyDraft(), "sk-half");
    state->settings().setProvider("OpenAI");
    EXPECT_EQ(m.keyAccount(), "OPENAI_API_KEY");
    EXPECT_EQ(m.keyDraft(), "");
}

TEST_F(KeysTest, AFailedSaveIsRetriedWithoutDeletingTheStoredKey) {
    auto flaky = std::make_shared<FlakyKeychain>();
    flaky->inner.save("sk-old", "OPENAI_API_KEY");
    make();
    state->settings().setProvider("OpenAI");
    SettingsServices s = services();
    s.keychain = flaky;
    state->setSettingsPane(SettingsPane::models);
    SettingsModel m(*state, std::move(s));
    m.appeared();

    // Both tries fail: the old key stays, the typed one stays for another try.
    m.replaceKey();
    m.editKeyDraft("sk-new");
    flaky->failures = 2;
    m.saveCurrentKey();
    EXPECT_EQ(flaky->calls, (std::vector<std::string>{"save OPENAI_API_KEY", "save OPENAI_API_KEY"}));
    EXPECT_EQ(flaky->inner.read("OPENAI_API_KEY"), "sk-old");
    EXPECT_TRUE(m.saveFailed());
    EXPECT_EQ(m.keyDraft(), "sk-new");
    EXPECT_TRUE(m.replacing());
    EXPECT_TRUE(tests.empty());

    // The second try succeeds: the new key replaces the old one.
    flaky->calls.clear();
    flaky->failures = 1;
    m.saveCurrentKey();
    EXPECT_EQ(flaky->calls, (std::vector<std::string>{"save OPENAI_API_KEY", "save OPENAI_API_KEY"}));
    EXPECT_EQ(flaky->inner.read("OPENAI_API_KEY"), "sk-new");
    EXPECT_FALSE(m.saveFailed());
    EXPECT_FALSE(m.replacing());
    EXPECT_EQ(tests.size(), 1u);
}

TEST_F(KeysTest, TheRedLineShowsAfterAFailedSaveAndPasteClearsIt) {
    make();
    state->settings().setProvider("OpenAI");
    makeView(SettingsPane::models);
    EXPECT_FALSE(form().saveFailedRow()->isVisible());
    keychain->setRefusing(true);
    form().keyField()->insert(QStringLiteral("sk-1"));
    Q_EMIT form().keyField()->returnPressed();
    settle();
    EXPECT_TRUE(form().saveFailedRow()->isVisible());
    EXPECT_EQ(form().keyField()->text(), QStringLiteral("sk-1"));
    clipboard = "sk-2";
    form().pasteButton()->click();
    settle();
    EXPECT_FALSE(form().saveFailedRow()->isVisible());
    keychain->setRefusing(false);
}

}  // namespace
