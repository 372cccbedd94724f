// Errors the user can fix: missing keys, the brain's errors, remedies and panes.
#include "AppStateFixture.h"

namespace taluvar {
namespace {

using test::AppStateTest;

TEST_F(AppStateTest, MissingKeyNamesTheProviderUnlessNoKeyIsNeeded) {
    AppState& s = make();
    EXPECT_EQ(s.missingKey(), "OpenAI needs a key. Paste it in Settings > Models.");
    keychain->save("sk-1", "OPENAI_API_KEY");
    EXPECT_FALSE(s.missingKey());

    // Providers without a key account need none.
    for (const char* provider : {"Local", "Demo"}) {
        s.settings().setProvider(provider);
        EXPECT_FALSE(s.missingKey()) << provider;
    }
    // An OpenAI-compatible server on this computer needs no key; the override decides, else the default.
    s.settings().setProvider("Custom");
    EXPECT_FALSE(s.missingKey());  // default http://localhost:8000/v1
    s.settings().setCustomBaseURL("https://relay.example.com/v1", "Custom");
    EXPECT_EQ(s.missingKey(), "Custom needs a key. Paste it in Settings > Models.");
    s.settings().setCustomBaseURL("http://LOCALHOST:1234/v1", "Custom");
    EXPECT_FALSE(s.missingKey());
    s.settings().setCustomBaseURL("http://127.0.0.1:1234/v1", "Custom");
    EXPECT_FALSE(s.missingKey());
    keychain->save("k", "OPENAI_COMPATIBLE_API_KEY");
    s.settings().setCustomBaseURL("https://relay.example.com/v1", "Custom");
    EXPECT_FALSE(s.missingKey());
}

TEST_F(AppStateTest, BrainErrorsAreClassifiedByTheFirstMatchingRule) {
    struct Case {
        const char* provider;
        const char* code;
        const char* message;
        std::string error;
        std::optional<ErrorAction> action;
    };
    const std::string generic =
        "Model \"gpt-x\" was not found or is not enabled for this OpenAI key. Pick another model or click "
        "Fetch "
        "Models.";
    const std::string ark =
        "Your Ark key works, but model \"gpt-x\" is not enabled on this account. Activate it in Volcengine "
        "Ark "
        "Console, or paste an activated model ID / Endpoint ID (ep-...) above.";
    const Case cases[] = {
        {"OpenAI", "provider", "HTTP 404 model does not exist", generic, ErrorAction::openModels},
        {"Doubao", "provider", "HTTP 404 model does not exist", ark, ErrorAction::openModels},
        {"OpenAI", "provider", "you DO NOT HAVE ACCESS to it", generic, ErrorAction::openModels},
        {"OpenAI", "provider", "model_not_found", generic, ErrorAction::openModels},
        // Rule 1 before rule 2.
        {"OpenAI", "provider", "unauthorized: model does not exist", generic, ErrorAction::openModels},
        {"OpenAI", "provider", "Unauthorized",
         "Invalid API key for OpenAI (HTTP 401). Check your key or switch region/endpoint above.",
         ErrorAction::openModels},
        {"OpenAI", "provider", "bad API key",
         "Invalid API key for OpenAI (HTTP 401). Check your key or switch "
         "region/endpoint above.",
         ErrorAction::openModels},
        {"OpenAI", "provider", "You exceeded your current quota",
         "explained 402 OpenAI openai gpt-x: You exceeded your current quota", ErrorAction::openModels},
        {"OpenAI", "provider", "Arrearage", "explained 402 OpenAI openai gpt-x: Arrearage",
         ErrorAction::openModels},
        {"OpenAI", "provider", "HTTP 403 Forbidden", "explained 403 OpenAI openai gpt-x: HTTP 403 Forbidden",
         ErrorAction::openModels},
        {"OpenAI", "audio.no_stt", "no speech service", "no speech service", ErrorAction::openModels},
        {"OpenAI", "x", "ProviderError: upstream", "ProviderError: upstream", ErrorAction::openModels},
        {"OpenAI", "capture", "grant screen recording please", "grant screen recording please",
         ErrorAction::grantScreen},
        {"OpenAI", "capture", "No Frames yet", "No Frames yet", ErrorAction::grantScreen},
        {"OpenAI", "x", "something else", "something else", std::nullopt},
        {"OpenAI", "x", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + ": " + c.message);
        std::filesystem::remove(settingsFile);
        storeSetting("provider", c.provider);
        storeSetting("model", "gpt-x");
        AppState& s = make();
        s.showBrainError(ErrorEvent{c.code, c.message});
        EXPECT_EQ(s.lastError(), c.error);
        EXPECT_EQ(s.lastErrorAction(), c.action);
    }
}

// Guards against an application shell that forgot to bind the explanations:
// billing and access failures then reached the user as the provider's raw text.
TEST_F(AppStateTest, WithoutAnExplainerTheProviderChecksWordTheFailure) {
    friendlyError = nullptr;
    storeSetting("provider", "OpenAI");
    storeSetting("model", "gpt-x");
    AppState& s = make();
    s.showBrainError(ErrorEvent{"provider", "HTTP 402 insufficient_quota"});
    EXPECT_EQ(s.lastError(),
              "Account balance or quota exhausted on OpenAI. Check billing in the provider console.");
    s.showBrainError(ErrorEvent{"provider", "HTTP 403 Forbidden"});
    EXPECT_EQ(s.lastError(), "Access denied for OpenAI (HTTP 403): HTTP 403 Forbidden");
    EXPECT_EQ(s.lastErrorAction(), ErrorAction::openModels);
}

TEST_F(AppStateTest, RemediesOpenThePaneOrAskTheDesktop) {
    AppState& s = make();
    std::vector<SettingsPane> opened;
    s.runErrorAction(ErrorAction::openModels);  // no opener: nothing
    s.onOpenSettings = [&](SettingsPane pane) { opened.push_back(pane); };
    s.setLastError("kept", ErrorAction::openModels);
    s.runErrorAction(ErrorAction::openModels);
    EXPECT_EQ(opened, std::vector<SettingsPane>{SettingsPane::models});
    EXPECT_EQ(s.lastError(), "kept");

    // Granted: nothing to show. Missing: the desktop's page or what to check.
    for (ErrorAction a : {ErrorAction::grantScreen, ErrorAction::grantAccessibility,
                          ErrorAction::grantInputMonitoring, ErrorAction::grantMic})
        s.runErrorAction(a);
    EXPECT_TRUE(explained.empty() && openedPanes.empty());
    desktop->setScreenPermission(false);
    desktop->setInputMonitoringPermission(false);
    desktop->setMicrophonePermission(MicrophonePermission::denied);
    s.runErrorAction(ErrorAction::grantScreen);
    s.runErrorAction(ErrorAction::grantInputMonitoring);
    s.runErrorAction(ErrorAction::grantMic);
    s.runErrorAction(ErrorAction::grantSpeech);
    EXPECT_EQ(explained,
              (std::vector<std::string>{PermissionsModel::guidance(PrivacyPane::screenCapture),
                                        PermissionsModel::guidance(PrivacyPane::listenEvent),
                                        PermissionsModel::guidance(PrivacyPane::speechRecognition)}));
    EXPECT_EQ(openedPanes, std::vector<std::string>{"com.apple.Sound-Settings.extension"});
}

TEST(ErrorAction, TitlesAndPanesInCaseOrder) {
    const std::pair<const char*, std::optional<PrivacyPane>> expected[] = {
        {"Open Settings", std::nullopt},
        {"Allow Screen Recording", PrivacyPane::screenCapture},
        {"Allow Accessibility", PrivacyPane::accessibility},
        {"Allow Input Monitoring", PrivacyPane::listenEvent},
        {"Allow Microphone", PrivacyPane::microphone},
        {"Open Privacy Settings", PrivacyPane::speechRecognition},
    };
    for (size_t i = 0; i < allErrorActions.size(); ++i) {
        EXPECT_EQ(title(allErrorActions[i]), expected[i].first);
        EXPECT_EQ(privacyPane(allErrorActions[i]), expected[i].second);
    }
}

TEST(SettingsPane, RawValuesAndIcons) {
    const std::tuple<SettingsPane, const char*, const char*, PaneTint> expected[] = {
        {SettingsPane::general, "General", "gearshape.fill", PaneTint::gray},
        {SettingsPane::voice, "Voice", "mic.fill", PaneTint::canopy},
        {SettingsPane::models, "Models", "cpu", PaneTint::sky},
        {SettingsPane::safety, "Safety", "shield.fill", PaneTint::hold},
        {SettingsPane::shortcuts, "Shortcuts", "command", PaneTint::gray},
        {SettingsPane::privacy, "Privacy", "lock.fill", PaneTint::landed},
        {SettingsPane::about, "About", "info", PaneTint::gray},
    };
    for (size_t i = 0; i < allSettingsPanes.size(); ++i) {
        const auto& [pane, raw, symbol, tint] = expected[i];
        EXPECT_EQ(allSettingsPanes[i], pane);
        EXPECT_EQ(rawValue(pane), raw);
        EXPECT_EQ(settingsPaneFromRaw(raw), pane);
        EXPECT_EQ(icon(pane), (PaneIcon{symbol, tint}));
    }
    EXPECT_FALSE(settingsPaneFromRaw("models"));
    EXPECT_FALSE(settingsPaneFromRaw(""));
}

TEST_F(AppStateTest, LocalVoiceAndTheLiveEngine) {
    AppState& s = make();
    EXPECT_TRUE(s.usesLocalVoice());  // no cloud speech key at all
    EXPECT_EQ(s.liveEngineDescription(), "Hands-free (this computer's speech + OpenAI)");
    keychain->save("g", "GEMINI_API_KEY");
    EXPECT_FALSE(s.usesLocalVoice());
    EXPECT_EQ(s.liveEngineDescription(), "Gemini Live (realtime audio + screen)");
    s.settings().setVoiceEngine("mac");
    EXPECT_TRUE(s.usesLocalVoice());
    s.settings().setVoiceEngine("auto");
    s.settings().setProvider("Local");
    EXPECT_TRUE(s.usesLocalVoice());
    s.settings().setProvider("OpenAI");
    keychain->save("o", "OPENAI_API_KEY");
    EXPECT_EQ(s.liveEngineDescription(), "OpenAI Realtime (realtime audio + screen)");
    s.settings().setLiveProvider("handsfree:auto");
    EXPECT_EQ(s.liveEngineDescription(), "Hands-free (continuous voice + OpenAI)");
}

}  // namespace
}  // namespace taluvar
