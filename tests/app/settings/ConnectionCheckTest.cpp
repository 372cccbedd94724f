// "Test connection" and "Fetch models" on the Models pane: what they send,
// what they fix, and the lines that report them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>

#include "app/checks/QtProviderTransport.h"
#include "app/kit/KitLabel.h"
#include "app/settings/ModelsForm.h"
#include "app/settings/SettingsFixture.h"
#include "app/settings/SettingsSymbol.h"
#include "support/FakeProviderServer.h"

using namespace taluvar;
using namespace std::chrono_literals;
using ProviderDiagnostics::FetchResult;
using ProviderDiagnostics::ListError;
using ProviderDiagnostics::TestResult;

namespace {

using Ids = std::vector<std::string>;

class ConnectionCheckTest : public test::SettingsTest {
  protected:
    ModelsForm& form() { return *static_cast<ModelsForm*>(view->form(SettingsPane::models)); }
    static ListError failure(const std::string& text) { return ListError{"Noravel", 401, text}; }
};

TEST_F(ConnectionCheckTest, ATestTakesTheProviderModelAddressAndStoredKey) {
    make();
    state->settings().setProvider("Qwen");
    state->settings().setModel("  qwen3-vl-plus ");
    state->settings().setCustomBaseURL("https://relay.example/v1", "Qwen");
    keychain->save("sk-qw", "DASHSCOPE_API_KEY");
    makeView(SettingsPane::models);
    form().testButton()->click();
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].provider, "Qwen");
    EXPECT_EQ(tests[0].model, "  qwen3-vl-plus ");  // the check trims it
    EXPECT_EQ(tests[0].baseURL, "https://relay.example/v1");
    EXPECT_EQ(tests[0].key, "sk-qw");
    settle();
    EXPECT_TRUE(view->model().testingConnection());
    EXPECT_FALSE(form().testButton()->isEnabled());

    form().fetchButton()->click();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].baseURL, "https://relay.example/v1");
    EXPECT_EQ(fetches[0].key, "sk-qw");

    // Without an override the catalogue's address; a provider without a key account sends none.
    state->settings().setProvider("Local");
    view->model().runConnectionTest();  // the button waits for the first test
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[1].baseURL, "http://localhost:11434/v1");
    EXPECT_EQ(tests[1].key, std::nullopt);
}

TEST_F(ConnectionCheckTest, AFailedTestIsShownAndChangesNothingElse) {
    make();
    state->settings().setProvider("OpenAI");
    state->settings().setModel("gpt-4o");
    makeView(SettingsPane::models);
    view->model().showSample({}, {"a"});
    brain->isRunning = true;
    form().testButton()->click();
    EXPECT_EQ(tests[0].key, std::nullopt);
    answerTest({false, "No API key for OpenAI. Paste it under API keys.", std::string(), {}, {}, {}});
    settle();
    EXPECT_FALSE(view->model().testingConnection());
    EXPECT_TRUE(form().testButton()->isEnabled());
    ASSERT_TRUE(form().resultRow()->isVisible());
    EXPECT_EQ(form().resultMessage()->text(),
              QStringLiteral("No API key for OpenAI. Paste it under API keys."));
    EXPECT_EQ(form().resultSymbol()->name(), "exclamationmark.triangle.fill");
    EXPECT_FALSE(form().resultDetail()->isVisible());  // an empty detail gives no second line
    EXPECT_EQ(state->settings().model(), "gpt-4o");
    EXPECT_EQ(state->settings().customBaseURL("OpenAI"), "");
    EXPECT_EQ(view->model().fetchedModels(), Ids{"a"});
    advance(1s);
    EXPECT_EQ(restarts(), 0u);
}

TEST_F(ConnectionCheckTest, AFixedModelIsShownWithTheResultAndRestartsTheBrainOnce) {
    make();
    state->settings().setProvider("OpenAI");
    state->settings().setModel("gpt-4");
    makeView(SettingsPane::models);
    brain->isRunning = true;
    form().testButton()->click();
    TestResult fixed{
        true, "Auto-fixed · Switched model to gpt-4o (80 ms)", "tried gpt-4", "gpt-4o", {}, {"gpt-4o", "o1"}};
    answerTest(fixed);
    EXPECT_EQ(restarts(), 1u);
    settle();
    EXPECT_EQ(form().modelField()->text(), QStringLiteral("gpt-4o"));
    EXPECT_EQ(view->model().testResult(), fixed);
    EXPECT_TRUE(form().resultDetail()->isVisible());
    EXPECT_EQ(view->model().fetchedModels(), (Ids{"gpt-4o", "o1"}));
    advance(2s);
    EXPECT_EQ(restarts(), 1u);
}

TEST_F(ConnectionCheckTest, AFoundEndpointIsStoredForTheProviderAndSelectedInTheRegionPicker) {
    make();
    state->settings().setProvider("Qwen");
    makeView(SettingsPane::models);
    const auto& presets = BrainLaunch::provider("Qwen").endpointPresets;
    form().testButton()->click();
    answerTest({true, "Auto-fixed", {}, {}, presets[2].url, {}});
    settle();
    EXPECT_EQ(state->settings().customBaseURL("Qwen"), presets[2].url);
    EXPECT_EQ(form().baseURLField()->text().toStdString(), presets[2].url);
    EXPECT_EQ(form().regionPicker()->currentData().toString().toStdString(), presets[2].url);

    // The default found: no override, the field empty under its placeholder.
    form().testButton()->click();
    answerTest({true, "Auto-fixed", {}, {}, presets[0].url, {}});
    settle();
    EXPECT_EQ(state->settings().customBaseURL("Qwen"), "");
    EXPECT_EQ(form().baseURLField()->text(), QString());
    EXPECT_EQ(form().baseURLField()->placeholderText().toStdString(), presets[0].url);
}

TEST_F(ConnectionCheckTest, AFetchStoresOnlyAnEndpointOtherThanTheOneAsked) {
    make();
    state->settings().setProvider("Qwen");
    makeView(SettingsPane::models);
    brain->isRunning = true;
    form().fetchButton()->click();
    answerFetch(FetchResult{{"a", "b"}, std::nullopt});
    settle();
    EXPECT_EQ(state->settings().customBaseURL("Qwen"), "");
    EXPECT_EQ(restarts(), 0u);
    advance(1s);
    EXPECT_EQ(restarts(), 0u);

    form().fetchButton()->click();
    answerFetch(FetchResult{{"a"}, std::string("https://dashscope-intl.aliyuncs.com/compatible-mode/v1")});
    EXPECT_EQ(state->settings().customBaseURL("Qwen"),
              "https://dashscope-intl.aliyuncs.com/compatible-mode/v1");
    EXPECT_EQ(restarts(), 1u);
}

TEST_F(ConnectionCheckTest, TheFetchLineReportsTheCountOrTheLastFailure) {
    make();
    state->settings().setProvider("OpenRouter");
    makeView(SettingsPane::models);
    EXPECT_FALSE(form().fetchRow()->isVisible());
    Ids many;
    for (int i = 0; i < 120; ++i) many.push_back("m" + std::to_string(i));
    form().fetchButton()->click();
    answerFetch(FetchResult{many, std::nullopt});
    settle();
    ASSERT_TRUE(form().fetchRow()->isVisible());
    EXPECT_EQ(form().fetchLine()->text(),
              QStringLiteral("Loaded 120 models. Click Presets next to the model field to pick one."));
    EXPECT_EQ(view->model().presets().available.size(), 40u);

    // A failure replaces the line and keeps the list.
    form().fetchButton()->click();
    answerFetch(failure("The key was refused (401)."));
    settle();
    EXPECT_EQ(form().fetchLine()->text(), QStringLiteral("The key was refused (401)."));
    EXPECT_EQ(view->model().fetchedModels().size(), 120u);

    // A test that lists models fills the presets; the failure stays until the next fetch.
    form().testButton()->click();
    answerTest({true, "Auto-fixed", {}, {}, {}, {"x-vl"}});
    settle();
    EXPECT_EQ(view->model().presets().available, Ids{"x-vl"});
    EXPECT_EQ(form().fetchLine()->text(), QStringLiteral("The key was refused (401)."));
    form().fetchButton()->click();
    EXPECT_FALSE(view->model().fetchModelsError());
}

TEST_F(ConnectionCheckTest, OutcomesForAProviderNoLongerShownAreDropped) {
    make();
    state->settings().setProvider("Qwen");
    state->settings().setModel("qwen-vl-max");
    makeView(SettingsPane::models);
    brain->isRunning = true;
    form().testButton()->click();
    form().fetchButton()->click();

    state->settings().setProvider("OpenAI");
    state->settings().setModel("gpt-4o");
    settle();
    size_t before = restarts();
    answerTest({true,
                "Auto-fixed",
                {},
                "qwen3-vl-plus",
                "https://dashscope-intl.aliyuncs.com/compatible-mode/v1",
                {"qwen3-vl-plus"}});
    answerFetch(
        FetchResult{{"qwen3-vl-plus"}, std::string("https://dashscope-us.aliyuncs.com/compatible-mode/v1")});
    settle();
    EXPECT_EQ(state->settings().model(), "gpt-4o");
    EXPECT_EQ(state->settings().customBaseURL("Qwen"), "");
    EXPECT_EQ(state->settings().customBaseURL("OpenAI"), "");
    EXPECT_TRUE(view->model().fetchedModels().empty());
    EXPECT_FALSE(view->model().testResult());
    EXPECT_FALSE(view->model().testingConnection());
    EXPECT_FALSE(view->model().fetchingModels());
    EXPECT_EQ(restarts(), before);
}

TEST_F(ConnectionCheckTest, TheLastOfTwoOverlappingTestsIsTheOneShown) {
    make();
    state->settings().setProvider("OpenAI");
    keychain->save("old", "OPENAI_API_KEY");
    makeView(SettingsPane::models);
    form().testButton()->click();
    view->model().replaceKey();
    view->model().editKeyDraft("sk-new");
    view->model().saveCurrentKey();  // starts a second test
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[1].key, "sk-new");
    answerTest({false, "first", {}, {}, {}, {}});
    answerTest({true, "second", {}, {}, {}, {}});
    settle();
    EXPECT_EQ(view->model().testResult()->message, "second");
}

// The window's checks against the scripted provider over real HTTP.
class SettingsOverHTTPTest : public test::SettingsTest {
  protected:
    static void SetUpTestSuite() {
        server = new test::FakeProviderServer(TALUVAR_PYTHON3, TALUVAR_FAKE_PROVIDER);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void script(const std::string& rules) { server->script(rules); }
    void await(const std::function<bool()>& done) {
        QDeadlineTimer deadline(20'000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            mainThread->runPending();
        }
        EXPECT_TRUE(done()) << "no answer in time";
    }

    static test::FakeProviderServer* server;
    ProviderDiagnostics::QtProviderTransport transport;
};

test::FakeProviderServer* SettingsOverHTTPTest::server = nullptr;

TEST_F(SettingsOverHTTPTest, TheTestAndTheFetchReachTheProviderWithTheStoredKey) {
    make();
    state->settings().setProvider("Custom");
    state->settings().setModel("gpt-4o");
    state->settings().setCustomBaseURL(server->url("/v1"), "Custom");
    keychain->save("sk-cu", "OPENAI_COMPATIBLE_API_KEY");
    auto checker = std::make_shared<ProviderDiagnostics::Checker>(transport);
    SettingsServices s = services();
    s.checks = ProviderChecks::through(checker);
    state->setSettingsPane(SettingsPane::models);
    SettingsModel m(*state, std::move(s));
    m.appeared();
    brain->isRunning = true;

    script(R"([{"method":"POST","path":"/v1/chat/completions","status":200,"json":{"id":"r1"}},
               {"method":"GET","path":"/v1/models","status":200,
                "json":{"data":[{"id":"plain-1"},{"id":"x-vl"}]}}])");
    m.runConnectionTest();
    await([&] { return !m.testingConnection() && m.testResult().has_value(); });
    ASSERT_TRUE(m.testResult());
    EXPECT_TRUE(m.testResult()->ok) << m.testResult()->message;
    EXPECT_TRUE(m.testResult()->message.starts_with("Connected · gpt-4o is ready ("))
        << m.testResult()->message;
    EXPECT_EQ(restarts(), 1u);

    m.runFetchModels();
    await([&] { return !m.fetchingModels(); });
    EXPECT_EQ(m.fetchedModels(), (Ids{"x-vl", "plain-1"}));
    EXPECT_FALSE(m.fetchModelsError());
    std::vector<test::FakeProviderServer::Request> log = server->log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].headers["authorization"], "Bearer sk-cu");
    EXPECT_EQ(log[1].path, "/v1/models");

    script(R"([{"method":"GET","path":"/v1/models","status":401,"json":{"error":{"message":"bad key"}}}])");
    m.runFetchModels();
    await([&] { return !m.fetchingModels(); });
    ASSERT_TRUE(m.fetchModelsError());
    EXPECT_EQ(m.fetchedModels(), (Ids{"x-vl", "plain-1"}));
}

}  // namespace
