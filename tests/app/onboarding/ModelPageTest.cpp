// The model page: provider and model, and the provider's key in the keychain.
#include <QtTest/QTest>

#include "OnboardingFixture.h"
#include "app/kit/KitLabel.h"
#include "app/kit/LinkButton.h"
#include "app/kit/PrimaryButton.h"
#include "app/kit/SecondaryButton.h"
#include "app/onboarding/ClampedText.h"
#include "app/onboarding/ModelPage.h"
#include "core/brain/BrainLaunch.h"

namespace taluvar {
namespace {

// A keychain whose saves answer as the test says, recording every call.
class ScriptedKeychain final : public KeychainStore {
  public:
    std::optional<std::string> read(const std::string& account) override {
        auto found = items.find(account);
        return found == items.end() ? std::nullopt : std::optional(found->second);
    }
    bool has(const std::string& account) override { return items.count(account) > 0; }
    bool save(const std::string& key, const std::string& account) override {
        calls.push_back("save " + account + " " + key);
        bool ok = saves.empty() ? true : saves.front();
        if (!saves.empty()) saves.pop_front();
        if (ok) items[account] = key;
        return ok;
    }
    bool remove(const std::string& account) override {
        calls.push_back("remove " + account);
        return items.erase(account) > 0;
    }
    std::deque<bool> saves;
    std::map<std::string, std::string> items;
    std::vector<std::string> calls;
};

struct ModelPageTest : test::OnboardingTest {
    ModelPage& openModel(const std::string& provider) {
        make().settings().setProvider(provider);
        openAt(OnboardingPage::model);
        return page<ModelPage>();
    }
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
};

TEST_F(ModelPageTest, AProviderWithoutAKeyShowsTheRowItsHintAndContinue) {
    for (const char* name : {"Local", "Demo"}) {
        SCOPED_TRACE(name);
        view.reset();
        state.reset();
        ModelPage& p = openModel(name);
        EXPECT_EQ(p.providerPicker()->currentData().toString(), QString::fromUtf8(name));
        EXPECT_FALSE(p.savedRow()->isVisible());
        EXPECT_FALSE(p.entryRow()->isVisible());
        EXPECT_FALSE(p.failure()->isVisible());
        EXPECT_FALSE(p.useDemo()->isVisible());
        EXPECT_EQ(p.hint()->fullText(), QString::fromStdString(BrainLaunch::provider(name).keyHint));
        QTest::mouseClick(p.continueButton(), Qt::LeftButton);
        EXPECT_EQ(flow().page(), OnboardingPage::tryIt);
    }
}

TEST_F(ModelPageTest, AStoredKeyShowsAsSavedAndReplaceRemovesItAtOnce) {
    keychain->save("sk-stored", "OPENAI_API_KEY");
    ModelPage& p = openModel("OpenAI");
    EXPECT_TRUE(p.savedRow()->isVisible());
    EXPECT_FALSE(p.entryRow()->isVisible());
    EXPECT_EQ(p.savedText()->text(), QStringLiteral("OPENAI_API_KEY saved in the login keyring"));
    EXPECT_FALSE(p.useDemo()->isVisible());

    QTest::mouseClick(p.replace(), Qt::LeftButton);
    EXPECT_FALSE(keychain->has("OPENAI_API_KEY"));
    EXPECT_FALSE(p.savedRow()->isVisible());
    EXPECT_TRUE(p.entryRow()->isVisible());
    EXPECT_TRUE(p.useDemo()->isVisible());
    EXPECT_EQ(p.keyField()->placeholderText(), QStringLiteral("Paste your OpenAI key"));
    // Leaving without a new key keeps it gone.
    QTest::mouseClick(p.continueButton(), Qt::LeftButton);
    EXPECT_EQ(flow().page(), OnboardingPage::tryIt);
    EXPECT_FALSE(keychain->has("OPENAI_API_KEY"));
}

TEST_F(ModelPageTest, ContinueSavesATypedKeyTrimmedAndMovesOn) {
    ModelPage& p = openModel("Anthropic");
    state->setLastError(std::string("old problem"), std::nullopt);
    type(p.keyField(), QStringLiteral("  sk-ant-1  "));
    EXPECT_EQ(p.keyField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(p.save()->isEnabled());
    QTest::mouseClick(p.continueButton(), Qt::LeftButton);
    EXPECT_EQ(keychain->read("ANTHROPIC_API_KEY"), "sk-ant-1");
    EXPECT_EQ(flow().page(), OnboardingPage::tryIt);
    // The brain's settings changed: shown errors are cleared.
    EXPECT_FALSE(state->lastError());
}

TEST_F(ModelPageTest, SaveAndReturnStoreTheKeyAndShowItSaved) {
    ModelPage& p = openModel("OpenAI");
    type(p.keyField(), QStringLiteral("   "));
    EXPECT_FALSE(p.save()->isEnabled());
    QTest::keyClick(p.keyField(), Qt::Key_Return);
    EXPECT_EQ(keychain->count(), 0u);

    p.keyField()->clear();
    type(p.keyField(), QStringLiteral("sk-1"));
    QTest::mouseClick(p.save(), Qt::LeftButton);
    EXPECT_EQ(keychain->read("OPENAI_API_KEY"), "sk-1");
    EXPECT_TRUE(p.savedRow()->isVisible());
    EXPECT_EQ(flow().keyDraft(), "");
    EXPECT_EQ(flow().page(), OnboardingPage::model);

    QTest::mouseClick(p.replace(), Qt::LeftButton);
    type(p.keyField(), QStringLiteral("sk-2"));
    QTest::keyClick(p.keyField(), Qt::Key_Return);
    EXPECT_EQ(keychain->read("OPENAI_API_KEY"), "sk-2");
    EXPECT_TRUE(p.savedRow()->isVisible());
}

TEST_F(ModelPageTest, PasteTakesTheClipboardTrimmedAndKeepsTheDraftForBlankText) {
    ModelPage& p = openModel("OpenAI");
    clipboard = "\n  sk-pasted \t\n";
    QTest::mouseClick(p.paste(), Qt::LeftButton);
    EXPECT_EQ(p.keyField()->text(), QStringLiteral("sk-pasted"));
    EXPECT_EQ(keychain->count(), 0u);  // pasting does not save
    clipboard = " \n ";
    QTest::mouseClick(p.paste(), Qt::LeftButton);
    EXPECT_EQ(flow().keyDraft(), "sk-pasted");
    QTest::mouseClick(p.save(), Qt::LeftButton);
    EXPECT_EQ(keychain->read("OPENAI_API_KEY"), "sk-pasted");
}

TEST_F(ModelPageTest, AFailedSaveKeepsTheKeyShowsWhyAndStays) {
    ModelPage& p = openModel("OpenAI");
    keychain->setRefusing(true);
    type(p.keyField(), QStringLiteral("sk-kept"));
    QTest::mouseClick(p.continueButton(), Qt::LeftButton);
    EXPECT_EQ(flow().page(), OnboardingPage::model);
    EXPECT_TRUE(p.failure()->isVisible());
    EXPECT_EQ(p.failure()->text(), QStringLiteral("Could not save to the login keyring. Try again."));
    EXPECT_EQ(p.keyField()->text(), QStringLiteral("sk-kept"));
    EXPECT_TRUE(p.entryRow()->isVisible());

    // Pasting clears the message; a later save that works moves on.
    clipboard = "sk-new";
    QTest::mouseClick(p.paste(), Qt::LeftButton);
    EXPECT_FALSE(p.failure()->isVisible());
    keychain->setRefusing(false);
    QTest::mouseClick(p.continueButton(), Qt::LeftButton);
    EXPECT_EQ(keychain->read("OPENAI_API_KEY"), "sk-new");
    EXPECT_EQ(flow().page(), OnboardingPage::tryIt);
}

TEST_F(ModelPageTest, AFailedSaveIsRetriedOnceAfterRemovingTheItem) {
    auto scripted = std::make_shared<ScriptedKeychain>();
    make().settings().setProvider("OpenAI");
    OnboardingView::Services s = services();
    s.flow.keychain = scripted;
    view = std::make_unique<OnboardingView>(*state, std::move(s), OnboardingPage::model, false);
    view->show();
    ModelPage& p = page<ModelPage>();

    scripted->saves = {false, true};
    type(p.keyField(), QStringLiteral("sk-a"));
    QTest::mouseClick(p.save(), Qt::LeftButton);
    EXPECT_EQ(scripted->calls, (std::vector<std::string>{"save OPENAI_API_KEY sk-a", "remove OPENAI_API_KEY",
                                                         "save OPENAI_API_KEY sk-a"}));
    EXPECT_FALSE(p.failure()->isVisible());
    EXPECT_TRUE(p.savedRow()->isVisible());

    // Both failing: no third try, and the message shows.
    QTest::mouseClick(p.replace(), Qt::LeftButton);
    scripted->calls.clear();
    scripted->saves = {false, false};
    type(p.keyField(), QStringLiteral("sk-b"));
    QTest::mouseClick(p.save(), Qt::LeftButton);
    EXPECT_EQ(scripted->calls, (std::vector<std::string>{"save OPENAI_API_KEY sk-b", "remove OPENAI_API_KEY",
                                                         "save OPENAI_API_KEY sk-b"}));
    EXPECT_TRUE(p.failure()->isVisible());
}

TEST_F(ModelPageTest, ChoosingAProviderSetsItsModelAndDropsAHalfTypedKey) {
    ModelPage& p = openModel("OpenAI");
    type(p.keyField(), QStringLiteral("sk-half"));
    keychain->setRefusing(true);
    QTest::mouseClick(p.save(), Qt::LeftButton);
    ASSERT_TRUE(p.failure()->isVisible());
    keychain->setRefusing(false);

    const int gemini = p.providerPicker()->findData(QStringLiteral("Gemini"));
    ASSERT_GE(gemini, 0);
    p.providerPicker()->setCurrentIndex(gemini);
    Q_EMIT p.providerPicker()->activated(gemini);
    const BrainLaunch::Provider& chosen = BrainLaunch::provider("Gemini");
    EXPECT_EQ(state->settings().provider(), "Gemini");
    EXPECT_EQ(storedSetting("provider"), JSONValue("Gemini"));
    EXPECT_EQ(state->settings().model(), chosen.defaultModel);
    EXPECT_EQ(p.modelField()->text(), QString::fromStdString(chosen.defaultModel));
    EXPECT_EQ(p.keyField()->text(), QString());
    EXPECT_FALSE(p.failure()->isVisible());
    EXPECT_EQ(p.keyField()->placeholderText(), QStringLiteral("Paste your Gemini key"));
    EXPECT_EQ(p.hint()->fullText(), QString::fromStdString(chosen.keyHint));
}

TEST_F(ModelPageTest, TheEyeShowsTheTypedKeyWithoutChangingIt) {
    ModelPage& p = openModel("OpenAI");
    type(p.keyField(), QStringLiteral("sk-secret"));
    EXPECT_EQ(p.eye()->toolTip(), QStringLiteral("Show key"));
    QTest::mouseClick(p.eye(), Qt::LeftButton);
    EXPECT_EQ(p.keyField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(p.keyField()->text(), QStringLiteral("sk-secret"));
    EXPECT_EQ(p.eye()->toolTip(), QStringLiteral("Hide key"));
    QTest::mouseClick(p.eye(), Qt::LeftButton);
    EXPECT_EQ(p.keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(p.keyField()->text(), QStringLiteral("sk-secret"));
    // A save hides the key again.
    QTest::mouseClick(p.eye(), Qt::LeftButton);
    QTest::mouseClick(p.save(), Qt::LeftButton);
    EXPECT_FALSE(flow().showKey());
}

TEST_F(ModelPageTest, UseTheDemoModelSwitchesProviderAndStays) {
    ModelPage& p = openModel("OpenAI");
    type(p.keyField(), QStringLiteral("sk-x"));
    QTest::mouseClick(p.useDemo(), Qt::LeftButton);
    EXPECT_EQ(storedSetting("provider"), JSONValue("Demo"));
    EXPECT_EQ(storedSetting("model"), JSONValue("demo"));
    EXPECT_EQ(flow().page(), OnboardingPage::model);
    EXPECT_EQ(flow().keyDraft(), "");
    EXPECT_FALSE(p.entryRow()->isVisible());
    EXPECT_FALSE(p.useDemo()->isVisible());
    EXPECT_EQ(keychain->count(), 0u);
}

TEST_F(ModelPageTest, ModelEditsAreStoredAtOnceAndAnUnknownProviderShowsTheFirst) {
    ModelPage& p = openModel("No such provider");
    const BrainLaunch::Provider& first = BrainLaunch::providers().front();
    EXPECT_EQ(p.providerPicker()->currentData().toString(), QString::fromStdString(first.name));
    EXPECT_EQ(p.keyField()->placeholderText(), QString::fromStdString("Paste your " + first.name + " key"));
    p.modelField()->clear();
    type(p.modelField(), QStringLiteral("my-model"));
    EXPECT_EQ(state->settings().model(), "my-model");
    EXPECT_EQ(storedSetting("model"), JSONValue("my-model"));
}

}  // namespace
}  // namespace taluvar
