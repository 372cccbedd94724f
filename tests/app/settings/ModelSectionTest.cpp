// The Models pane's "Model" section: provider, model and presets, region and
// API base address, and when the brain is told.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "app/settings/ModelsForm.h"
#include "app/settings/SettingsFixture.h"
#include "app/settings/StatusDot.h"
#include "companion/model/Theme.h"

using namespace taluvar;
using namespace std::chrono_literals;

namespace {

using Ids = std::vector<std::string>;

Ids numbered(size_t count) {
    Ids ids;
    for (size_t i = 0; i < count; ++i) ids.push_back("model-" + std::to_string(i));
    return ids;
}

class ModelSectionTest : public test::SettingsTest {
  protected:
    ModelsForm& form() { return *static_cast<ModelsForm*>(view->form(SettingsPane::models)); }
};

TEST_F(ModelSectionTest, TheDemoProviderShowsOnlyTheProviderAndModelRows) {
    make();
    state->settings().setProvider("Demo");
    makeView(SettingsPane::models);
    EXPECT_FALSE(form().regionRow()->isVisible());
    EXPECT_FALSE(form().baseURLRow()->isVisible());
    EXPECT_FALSE(form().testRow()->isVisible());
    // The demo row suggests its one model.
    EXPECT_TRUE(form().presetsButton()->isVisible());
    EXPECT_EQ(form().providerPicker()->currentText(), QStringLiteral("Demo"));

    state->settings().setProvider("Qwen");
    settle();
    EXPECT_TRUE(form().regionRow()->isVisible());
    EXPECT_TRUE(form().baseURLRow()->isVisible());
    EXPECT_TRUE(form().testRow()->isVisible());
}

TEST_F(ModelSectionTest, AStoredNameOutsideTheCatalogueSelectsNoProviderAndUsesTheLookedUpRow) {
    make();
    state->settings().setProvider("qwen");  // matches "Qwen" only without regard to case
    SettingsModel& m = makeModel();
    EXPECT_FALSE(m.pickedProvider());
    EXPECT_EQ(m.row().name, "Qwen");
    state->settings().setProvider("Nobody");
    EXPECT_FALSE(m.pickedProvider());
    EXPECT_EQ(m.row().name, BrainLaunch::providers().front().name);
    state->settings().setProvider("Qwen");
    EXPECT_EQ(m.pickedProvider(), "Qwen");
}

TEST_F(ModelSectionTest, PresetsListAtMostFortyFetchedModelsThenTheSuggestedOnes) {
    make();
    state->settings().setProvider("Qwen");
    makeView(SettingsPane::models);
    SettingsModel& m = view->model();
    m.showSample({}, numbered(60));
    settle();
    SettingsModel::PresetMenu menu = m.presets();
    EXPECT_EQ(menu.available, Ids(numbered(40)));
    EXPECT_EQ(menu.recommended, BrainLaunch::provider("Qwen").suggestedModels);

    // The menu as drawn: two headed sections, the ids as they are.
    QList<QAction*> actions = form().presetsMenu()->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(2 + 40 + menu.recommended.size()));
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Available on your account"));
    EXPECT_EQ(actions[40]->text(), QStringLiteral("model-39"));
    EXPECT_EQ(actions[41]->text(), QStringLiteral("Recommended vision models"));

    // Choosing one sets the model and tells the brain at once.
    brain->isRunning = true;
    actions[5]->trigger();
    EXPECT_EQ(state->settings().model(), "model-4");
    EXPECT_EQ(restarts(), 1u);
}

TEST_F(ModelSectionTest, TheRegionPickerSelectsTheMatchingPresetOrCustom) {
    make();
    state->settings().setProvider("Qwen");
    SettingsModel& m = makeModel();
    const auto& presets = BrainLaunch::provider("Qwen").endpointPresets;
    ASSERT_GE(presets.size(), 2u);

    // No override: the default is the first preset; no "Custom" entry.
    EXPECT_EQ(m.regionSelection(), presets[0].url);
    EXPECT_EQ(m.regions().size(), presets.size());

    state->settings().setCustomBaseURL(presets[1].url, "Qwen");
    EXPECT_EQ(m.regionSelection(), presets[1].url);
    EXPECT_EQ(m.regions().size(), presets.size());

    state->settings().setCustomBaseURL("https://relay.example/v1", "Qwen");
    EXPECT_EQ(m.regionSelection(), SettingsModel::customRegionTag);
    ASSERT_EQ(m.regions().size(), presets.size() + 1);
    EXPECT_EQ(m.regions().back(), (SettingsModel::RegionEntry{"Custom", "__custom__"}));

    // "Custom" does nothing; the default's preset removes the override.
    brain->isRunning = true;
    m.chooseRegion("__custom__");
    EXPECT_EQ(state->settings().customBaseURL("Qwen"), "https://relay.example/v1");
    EXPECT_EQ(restarts(), 0u);
    m.showSample({true, "ok"}, {});
    m.chooseRegion(presets[0].url);
    EXPECT_EQ(state->settings().customBaseURL("Qwen"), "");
    EXPECT_EQ(m.baseURLField(), "");
    EXPECT_FALSE(m.testResult());
    EXPECT_EQ(restarts(), 1u);
}

TEST_F(ModelSectionTest, TheBaseAddressFieldShowsWhatIsStored) {
    make();
    state->settings().setProvider("Custom");
    makeView(SettingsPane::models);
    QLineEdit* field = form().baseURLField();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("http://localhost:8000/v1"));
    EXPECT_FALSE(form().resetButton()->isVisible());

    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"  https://relay.example/v1  ", "https://relay.example/v1"},
        {"   ", ""},
        {"http://localhost:8000/v1", ""},
    };
    for (const Case& c : cases) {
        field->setText(QString());
        field->insert(QString::fromUtf8(c.typed));  // as typed: signals textEdited
        settle();
        EXPECT_EQ(state->settings().customBaseURL("Custom"), c.stored) << c.typed;
        EXPECT_EQ(field->text().toStdString(), c.stored) << c.typed;
        EXPECT_EQ(form().resetButton()->isVisible(), *c.stored != '\0') << c.typed;
    }

    field->insert(QStringLiteral("https://relay.example/v1"));
    settle();
    ASSERT_TRUE(form().resetButton()->isVisible());
    brain->isRunning = true;
    form().resetButton()->click();
    settle();
    EXPECT_EQ(state->settings().customBaseURL("Custom"), "");
    EXPECT_FALSE(form().resetButton()->isVisible());
    EXPECT_EQ(restarts(), 1u);
}

TEST_F(ModelSectionTest, TypingAModelRestartsTheBrainOnceAfterTheLastKeystroke) {
    make();
    state->settings().setProvider("OpenAI");
    makeView(SettingsPane::models);
    brain->isRunning = true;
    view->model().showSample({true, "ok"}, {});
    QLineEdit* field = form().modelField();
    field->setFocus();
    for (const char* text : {"g", "gp", "gpt", "gpt-4", "gpt-4o"}) {
        field->setText(QString());
        field->insert(QString::fromUtf8(text));
        settle();
        advance(300ms);
    }
    EXPECT_EQ(state->settings().model(), "gpt-4o");
    EXPECT_FALSE(view->model().testResult());
    EXPECT_EQ(restarts(), 0u);
    advance(400ms);
    EXPECT_EQ(restarts(), 1u);

    // Return tells the brain at once.
    Q_EMIT field->returnPressed();
    EXPECT_EQ(restarts(), 2u);
    advance(2s);
    EXPECT_EQ(restarts(), 2u);
}

TEST_F(ModelSectionTest, ChoosingAProviderTakesItsDefaultModelAndClearsTheResults) {
    make();
    state->settings().setProvider("OpenAI");
    state->settings().setModel("gpt-4o");
    makeView(SettingsPane::models);
    view->model().showSample({true, "ok"}, {"a", "b"});
    brain->isRunning = true;

    QComboBox* picker = form().providerPicker();
    int index = picker->findData(QStringLiteral("Anthropic"));
    ASSERT_GE(index, 0);
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
    EXPECT_EQ(state->settings().provider(), "Anthropic");
    EXPECT_EQ(state->settings().model(), "claude-haiku-5-5");
    EXPECT_EQ(restarts(), 1u);
    settle();
    EXPECT_FALSE(view->model().testResult());
    EXPECT_TRUE(view->model().fetchedModels().empty());
    EXPECT_EQ(view->model().keyAccount(), "ANTHROPIC_API_KEY");
    EXPECT_EQ(form().modelField()->text(), QStringLiteral("claude-haiku-5-5"));
    // The default model it took in is part of the same change: no second restart.
    advance(2s);
    EXPECT_EQ(restarts(), 1u);
}

TEST_F(ModelSectionTest, AModelChangedWhileAnotherPaneIsShownSchedulesNothing) {
    make();
    makeModel(SettingsPane::general);
    brain->isRunning = true;
    state->settings().setModel("gpt-4o");
    settle();
    advance(1s);
    EXPECT_EQ(restarts(), 0u);
}

TEST_F(ModelSectionTest, TheStatusDotNamesTheConnectionState) {
    struct Case {
        ConnectionStatus status;
        const char* text;
        Color (*color)(const AppearanceSource&);
    } cases[] = {
        {ConnectionStatus::off(), "Not connected", Theme::Palette::ink3},
        {ConnectionStatus::connecting(), "Connecting", Theme::Palette::hold},
        {ConnectionStatus::connected(), "Connected", Theme::Palette::landed},
        {ConnectionStatus::unreachable("refused"), "Not reachable", Theme::Palette::cutaway},
    };
    FixedAppearance appearance;
    for (const Case& c : cases) {
        SettingsModel::StatusLook look = SettingsModel::statusLook(c.status);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.color(appearance), c.color(appearance)) << c.text;
    }
}

TEST_F(ModelSectionTest, RetryIsOfferedOnlyAfterTheBrainCouldNotBeReached) {
    make();
    state->settings().setProvider("OpenAI");
    makeView(SettingsPane::models);
    EXPECT_FALSE(form().retryButton()->isVisible());
    state->connection().connect();
    brain->answer(BrainControl::Outcome::failed("Noravel could not find its brain."));
    settle();
    EXPECT_TRUE(form().retryButton()->isVisible());
    EXPECT_EQ(form().statusDot()->text(), QStringLiteral("Not reachable"));
    EXPECT_TRUE(form().brainNoteRow()->isVisible());

    // Editing the address stores it and connects nothing.
    size_t ensures = brain->ensures.size();
    form().brainURLField()->insert(QStringLiteral("x"));
    EXPECT_EQ(state->settings().brainURL().back(), 'x');
    EXPECT_EQ(brain->ensures.size(), ensures);
    form().retryButton()->click();
    EXPECT_EQ(brain->ensures.size(), ensures + 1);
}

}  // namespace
