#include "app/settings/SettingsModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "companion/model/Theme.h"
#include "core/text/LocaleNames.h"
#include "core/text/TextCatalog.h"
#include "core/text/Whitespace.h"
#include "core/wire/Taluvar.h"

namespace taluvar {

namespace {

std::optional<std::string> clipboardText() {
    if (QGuiApplication::instance() == nullptr) return std::nullopt;
    QString text = QGuiApplication::clipboard()->text();
    if (text.isNull()) return std::nullopt;
    return text.toStdString();
}

}  // namespace

SettingsModel::SettingsModel(AppState& state, SettingsServices services, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_services(std::move(services)),
      m_perms(std::make_unique<PermissionsModel>(m_services.privacy.probe,
                                                 MainTimers(m_services.scheduler, m_services.mainThread))),
      m_lastProvider(state.settings().provider()),
      m_lastModel(state.settings().model()) {
    QObject::connect(&m_state, &AppState::changed, this, [this](AppState::Field f) { stateChanged(f); });
    for (auto signal : {&PermissionsModel::screenChanged, &PermissionsModel::accessibilityChanged,
                        &PermissionsModel::microphoneChanged, &PermissionsModel::inputMonitoringChanged})
        QObject::connect(m_perms.get(), signal, this, [this] { notify(); });
}

SettingsModel::~SettingsModel() {
    m_perms->stopPolling();
}

// ---- the window

void SettingsModel::appeared() {
    m_shown = true;
    m_lastProvider = m_state.settings().provider();
    m_lastModel = m_state.settings().model();
    syncKeyAccountToProvider();
    updatePolling();
}

void SettingsModel::disappeared() {
    m_shown = false;
    updatePolling();
    // The model field is committed: its last edits reach the brain now.
    if (m_state.settingsPane() == SettingsPane::models) m_state.settings().commit(AppState::Field::model);
}

void SettingsModel::selectPane(std::optional<SettingsPane> pane) {
    if (pane) m_state.setSettingsPane(*pane);
}

void SettingsModel::applicationActivated() {
    if (m_shown && m_state.settingsPane() == SettingsPane::privacy) m_perms->refresh();
}

void SettingsModel::updatePolling() {
    bool privacy = m_shown && m_state.settingsPane() == SettingsPane::privacy;
    if (privacy && !m_perms->polling()) m_perms->poll();
    if (!privacy && m_perms->polling()) m_perms->stopPolling();
}

bool SettingsModel::modelsShown() const {
    return m_shown && m_state.settingsPane() == SettingsPane::models;
}

void SettingsModel::stateChanged(AppState::Field field) {
    switch (field) {
        case AppState::Field::settingsPane:
            updatePolling();
            break;
        case AppState::Field::provider:
            if (m_state.settings().provider() != m_lastProvider) {
                m_lastProvider = m_state.settings().provider();
                if (m_shown) syncKeyAccountToProvider();
            }
            break;
        case AppState::Field::model:
            if (m_state.settings().model() != m_lastModel) {
                m_lastModel = m_state.settings().model();
                modelChanged();
            }
            break;
        default:
            break;
    }
    notify();
}

void SettingsModel::modelChanged() {
    if (!modelsShown()) return;
    // Runs after the code that changed the model has finished, as a view
    // takes in a change, so a result that code shows afterwards stays.
    std::weak_ptr<bool> alive = m_alive;
    m_services.mainThread->post([this, alive] {
        if (alive.expired()) return;
        m_testResult.reset();
        notify();
    });
}

void SettingsModel::syncKeyAccountToProvider() {
    m_testResult.reset();
    m_fetchedModels.clear();
    m_fetchModelsError.reset();
    const BrainLaunch::Provider& provider = row();
    if (provider.keyAccount) {
        m_keyAccount = *provider.keyAccount;
        resetKeyEntry();
    }
    notify();
}

void SettingsModel::resetKeyEntry() {
    m_replacing = false;
    m_saveFailed = false;
    m_keyDraft.clear();
    m_showKey = false;
}

// ---- Models: the "Model" section

const BrainLaunch::Provider& SettingsModel::row() const {
    return BrainLaunch::provider(m_state.settings().provider());
}

std::optional<std::string> SettingsModel::pickedProvider() const {
    for (const BrainLaunch::Provider& p : BrainLaunch::providers())
        if (p.name == m_state.settings().provider()) return p.name;
    return std::nullopt;
}

void SettingsModel::chooseProvider(const std::string& name) {
    m_state.settings().setProvider(name);
    m_state.settings().setModel(BrainLaunch::provider(name).defaultModel);
    m_state.settings().commit(AppState::Field::provider);
}

void SettingsModel::editModel(const std::string& text) {
    m_state.settings().typeModel(text);
}

void SettingsModel::commitModel() {
    m_state.settings().commit(AppState::Field::model);
}

bool SettingsModel::showsPresets() const {
    return !m_fetchedModels.empty() || !row().suggestedModels.empty();
}

SettingsModel::PresetMenu SettingsModel::presets() const {
    PresetMenu menu;
    size_t count = std::min(m_fetchedModels.size(), presetLimit);
    menu.available.assign(m_fetchedModels.begin(),
                          m_fetchedModels.begin() + static_cast<std::ptrdiff_t>(count));
    menu.recommended = row().suggestedModels;
    return menu;
}

void SettingsModel::choosePreset(const std::string& id) {
    m_state.settings().setModel(id);
    m_state.settings().commit(AppState::Field::model);
}

bool SettingsModel::showsEndpointRows() const {
    return !row().scripted();
}

std::vector<SettingsModel::RegionEntry> SettingsModel::regions() const {
    std::vector<RegionEntry> entries;
    const BrainLaunch::Provider& provider = row();
    if (provider.endpointPresets.empty()) return entries;
    const std::string current = currentBaseURL();
    bool matched = false;
    for (const BrainLaunch::EndpointPreset& preset : provider.endpointPresets) {
        entries.push_back({LDynamic(preset.label), preset.url});
        matched = matched || preset.url == current;
    }
    if (!matched) entries.push_back({L("Custom"), std::string(customRegionTag)});
    return entries;
}

std::string SettingsModel::regionSelection() const {
    const std::string current = currentBaseURL();
    for (const BrainLaunch::EndpointPreset& preset : row().endpointPresets)
        if (preset.url == current) return preset.url;
    return std::string(customRegionTag);
}

void SettingsModel::chooseRegion(const std::string& tag) {
    if (tag == customRegionTag) return;
    m_testResult.reset();
    m_state.settings().setCustomBaseURL(tag, m_state.settings().provider());
    m_state.settings().commit(AppState::Field::customBaseURL);
    notify();
}

std::string SettingsModel::currentBaseURL() const {
    std::string custom = m_state.settings().customBaseURL(m_state.settings().provider());
    return custom.empty() ? row().defaultBaseURL : custom;
}

std::string SettingsModel::baseURLField() const {
    return m_state.settings().customBaseURL(m_state.settings().provider());
}

void SettingsModel::editBaseURL(const std::string& text) {
    m_testResult.reset();
    m_state.settings().setCustomBaseURL(text, m_state.settings().provider());
    notify();
}

void SettingsModel::commitBaseURL() {
    m_state.settings().commit(AppState::Field::customBaseURL);
}

bool SettingsModel::showsReset() const {
    return !baseURLField().empty();
}

void SettingsModel::resetBaseURL() {
    m_state.settings().setCustomBaseURL("", m_state.settings().provider());
    m_state.settings().commit(AppState::Field::customBaseURL);
}

SettingsModel::StatusLook SettingsModel::statusLook(const ConnectionStatus& status) {
    switch (status.kind) {
        case ConnectionStatus::Kind::off:
            return {L("Not connected"), Theme::Palette::ink3};
        case ConnectionStatus::Kind::connecting:
            return {L("Connecting"), Theme::Palette::hold};
        case ConnectionStatus::Kind::connected:
            return {L("Connected"), Theme::Palette::landed};
        case ConnectionStatus::Kind::unreachable:
            break;
    }
    return {L("Not reachable"), Theme::Palette::cutaway};
}

bool SettingsModel::showsRetry() const {
    return m_state.status().is(ConnectionStatus::Kind::unreachable);
}

void SettingsModel::retry() {
    m_state.connection().connect();
}

// ---- Models: connection test and model fetch

std::optional<std::string> SettingsModel::storedKey(const BrainLaunch::Provider& provider) const {
    if (!provider.keyAccount || !m_services.keychain) return std::nullopt;
    return m_services.keychain->read(*provider.keyAccount);
}

void SettingsModel::runConnectionTest() {
    const std::string provider = m_state.settings().provider();
    const std::string model = m_state.settings().model();
    const std::string base = currentBaseURL();
    const std::optional<std::string> key = storedKey(row());
    m_testingConnection = true;
    m_testResult.reset();
    notify();
    if (!m_services.checks.test) return;
    std::weak_ptr<bool> alive = m_alive;
    m_services.checks.test(
        provider, model, base, key, [this, alive, provider](ProviderDiagnostics::TestResult r) {
            if (alive.expired()) return;
            m_testingConnection = false;
            // Fixes found for a provider the window no longer shows belong to
            // none of the fields it now shows.
            if (m_state.settings().provider() != provider) {
                notify();
                return;
            }
            if (!r.fetchedModels.empty()) m_fetchedModels = r.fetchedModels;
            if (r.fixedBaseURL) m_state.settings().setCustomBaseURL(*r.fixedBaseURL, provider);
            if (r.fixedModel) m_state.settings().setModel(*r.fixedModel);
            // A fixed model is a change of its own, even when the test still fails;
            // a passed test commits the provider whose key and address it checked.
            const std::optional<AppState::Field> commit = r.fixedModel ? std::optional(AppState::Field::model)
                                                          : r.ok ? std::optional(AppState::Field::provider)
                                                                 : std::nullopt;
            // After the model field has taken in a fixed model, so the result stays shown.
            m_services.mainThread->post([this, alive, r = std::move(r)]() mutable {
                if (alive.expired()) return;
                m_testResult = std::move(r);
                notify();
            });
            if (commit) m_state.settings().commit(*commit);
            notify();
        });
}

void SettingsModel::runFetchModels() {
    const std::string provider = m_state.settings().provider();
    const std::string base = currentBaseURL();
    const std::optional<std::string> key = storedKey(row());
    m_fetchingModels = true;
    m_fetchModelsError.reset();
    notify();
    if (!m_services.checks.fetch) return;
    std::weak_ptr<bool> alive = m_alive;
    m_services.checks.fetch(
        provider, base, key, [this, alive, provider](ProviderDiagnostics::FetchOutcome outcome) {
            if (alive.expired()) return;
            m_fetchingModels = false;
            if (m_state.settings().provider() != provider) {
                notify();
                return;
            }
            if (const auto* error = std::get_if<ProviderDiagnostics::ListError>(&outcome)) {
                m_fetchModelsError = error->description;
                notify();
                return;
            }
            auto& result = std::get<ProviderDiagnostics::FetchResult>(outcome);
            m_fetchedModels = result.models;
            m_fetchModelsError.reset();
            notify();
            if (result.baseURL) {
                m_state.settings().setCustomBaseURL(*result.baseURL, provider);
                m_state.settings().commit(AppState::Field::customBaseURL);
            }
        });
}

std::optional<SettingsModel::FetchLine> SettingsModel::fetchLine() const {
    if (m_fetchModelsError) return FetchLine{*m_fetchModelsError, true};
    if (!m_fetchedModels.empty())
        return FetchLine{L("Loaded %lld models. Click Presets next to the model field to pick one.",
                           static_cast<int64_t>(m_fetchedModels.size())),
                         false};
    return std::nullopt;
}

// ---- Models: API keys

std::string SettingsModel::labelForKeyAccount(const std::string& account) const {
    const bool stored = m_services.keychain && m_services.keychain->has(account);
    const std::string suffix = stored ? " · " + L("Saved") : std::string();
    for (const BrainLaunch::Provider& p : BrainLaunch::providers()) {
        if (p.keyAccount && *p.keyAccount == account) return p.name + " (" + account + ")" + suffix;
    }
    return account + suffix;
}

void SettingsModel::chooseKeyAccount(const std::string& account) {
    if (account == m_keyAccount) return;
    m_keyAccount = account;
    resetKeyEntry();
    notify();
}

bool SettingsModel::showsSavedRow() const {
    return !m_replacing && m_services.keychain && m_services.keychain->has(m_keyAccount);
}

void SettingsModel::replaceKey() {
    m_replacing = true;
    notify();
}

void SettingsModel::removeKey() {
    if (m_services.keychain) (void)m_services.keychain->remove(m_keyAccount);
    m_keySaved = !m_keySaved;
    notify();
    m_state.settings().keyChanged();
}

void SettingsModel::editKeyDraft(const std::string& text) {
    m_keyDraft = text;
    notify();
}

void SettingsModel::toggleShowKey() {
    m_showKey = !m_showKey;
    notify();
}

void SettingsModel::pasteKey() {
    std::optional<std::string> text = m_services.pasteboard ? m_services.pasteboard() : clipboardText();
    if (!text) return;
    std::string trimmed = trimmedWhitespace(*text);
    if (trimmed.empty()) return;
    m_keyDraft = trimmed;
    m_saveFailed = false;
    notify();
}

bool SettingsModel::canSaveKey() const {
    return !trimmedWhitespace(m_keyDraft).empty();
}

void SettingsModel::saveCurrentKey() {
    const std::string trimmed = trimmedWhitespace(m_keyDraft);
    if (trimmed.empty()) return;
    const std::string account = m_keyAccount;
    // A save replaces the stored item in one step; the retry never deletes
    // first, so a store that keeps failing still holds the old key.
    bool saved = m_services.keychain && m_services.keychain->save(trimmed, account);
    if (!saved && m_services.keychain) saved = m_services.keychain->save(trimmed, account);
    m_saveFailed = !saved;
    if (!saved) {
        notify();
        return;
    }
    m_replacing = false;
    m_keyDraft.clear();
    m_showKey = false;
    m_keySaved = !m_keySaved;
    notify();
    m_state.settings().keyChanged();
    if (row().keyAccount && *row().keyAccount == account) runConnectionTest();
}

std::optional<std::string> SettingsModel::keyHint() const {
    for (const BrainLaunch::Provider& p : BrainLaunch::providers())
        if (p.keyAccount && *p.keyAccount == m_keyAccount) return LDynamic(p.keyHint);
    return std::nullopt;
}

// ---- General

void SettingsModel::chooseLanguage(const std::string& code) {
    if (code == m_state.settings().uiLanguage()) return;
    m_state.settings().setUiLanguage(code);
    m_state.reopenApp(true);
}

void SettingsModel::requestDrive() {
    m_state.settings().setDriveConsent(true);
    m_state.settings().setMode(InputMode::drive);
}

std::string SettingsModel::modelSummary() const {
    const std::string& model = m_state.settings().model();
    return LDynamic(m_state.settings().provider()) + " · " + (model.empty() ? row().defaultModel : model);
}

void SettingsModel::configureModels() {
    m_state.setSettingsPane(SettingsPane::models);
}

// ---- Shortcuts

std::vector<TalkKey> SettingsModel::offeredTalkKeys() const {
    std::vector<TalkKey> keys;
    for (TalkKey key : allTalkKeys) {
        // Fn is read by the keyboard itself; a desktop that never gets it cannot watch it.
        if (key == TalkKey::fnKey && m_services.hotKeys && !m_services.hotKeys->canSee(TalkKeys::fnKeyCode))
            continue;
        keys.push_back(key);
    }
    return keys;
}

std::function<std::optional<uint16_t>(uint32_t)> SettingsModel::scanCodes() const {
    if (!m_services.keyboardLayouts) return {};
    return [layouts = m_services.keyboardLayouts](uint32_t scanCode) {
        return layouts->keyCodeForScanCode(scanCode);
    };
}

std::string SettingsModel::talkKeyRowText(TalkKey key) const {
    switch (key) {
        case TalkKey::rightOption:
            return TalkKeys::label(key, 0, 0) + " " + L("(no conflict)");
        case TalkKey::custom:
            if (m_state.settings().customTalkKeyCode() == 0) return L("Custom…");
            return L("Custom") + " (" +
                   TalkKeys::label(key, m_state.settings().customTalkKeyCode(),
                                   m_state.settings().customTalkModifiers()) +
                   ")";
        case TalkKey::none:
            return L("Off");
        default:
            break;
    }
    std::string text = TalkKeys::label(key, 0, 0);
    std::optional<JSONValue> store = m_services.systemShortcuts ? m_services.systemShortcuts() : std::nullopt;
    if (TalkKeys::takenBySystem(key, 0, 0, store)) text += " " + L("(used by the system)");
    return text;
}

std::optional<std::string> SettingsModel::recorderLabel() const {
    if (m_state.settings().talkKey() == TalkKey::custom && m_state.settings().customTalkKeyCode() != 0)
        return m_state.settings().talkKeyLabel();
    return std::nullopt;
}

void SettingsModel::recordShortcut(uint32_t keyCode, uint32_t modifiers) {
    m_state.settings().setCustomTalkKeyCode(keyCode);
    m_state.settings().setCustomTalkModifiers(modifiers);
    m_state.settings().setTalkKey(TalkKey::custom);
}

void SettingsModel::useRightOption() {
    m_state.settings().setTalkKey(TalkKey::rightOption);
}

// ---- Voice

std::vector<SettingsModel::Choice> SettingsModel::liveEngines() {
    return {{"auto", L("Automatic")},
            {std::string(LiveProviders::handsfree), L("Hands-free (any model)")},
            {std::string(LiveProviders::appDefault), L("Gemini Live (gemini-4-live)")},
            {std::string(LiveProviders::openaiDefault), L("OpenAI Realtime (gpt-realtime-2.1)")}};
}

std::vector<SettingsModel::Choice> SettingsModel::voiceEngines() {
    return {{"auto", L("Automatic")}, {"mac", L("This computer only")}};
}

std::vector<SettingsModel::Choice> SettingsModel::voiceLocales() const {
    std::vector<Choice> rows{{"", L("Same as this computer")}};
    if (!m_services.speech) return rows;
    for (const SpeechLocale& locale : LocalTranscriber::supportedLocales(*m_services.speech))
        rows.push_back({locale.id, localeDisplayName(locale.id, TextCatalog::shared()->code())});
    return rows;
}

std::string SettingsModel::voiceNowLine() const {
    if (!m_state.usesLocalVoice())
        return L(
            "Now: your model provider. Voice is transcribed by the cloud service you have a key for, in "
            "whatever language you speak.");
    if (m_state.settings().voiceEngine() == "mac")
        return L(
            "Now: this computer only. Audio never leaves the computer. Languages not installed for offline "
            "recognition are not available.");
    bool offline = false;
    if (m_services.speech) {
        const std::string& id = m_state.settings().voiceLocale();
        auto transcriber =
            LocalTranscriber::make({m_services.speech, m_services.mainThread, m_services.scheduler},
                                   id.empty() ? std::nullopt : std::optional<std::string>(id), false);
        offline = transcriber->languageIsOffline();
    }
    if (offline)
        return L("Now: this computer. Your voice is turned into text on the computer and never leaves it.");
    return L(
        "Now: on-device speech recognition. This language is not installed for offline use, so the "
        "system's speech service transcribes it; no key needed.");
}

// ---- Privacy

std::vector<SettingsModel::PermissionRow> SettingsModel::permissionRows() const {
    return {{L("Screen Recording"), m_perms->screen(), PrivacyPane::screenCapture},
            {L("Accessibility"), m_perms->accessibility(), PrivacyPane::accessibility},
            {L("Microphone"), m_perms->microphone(), PrivacyPane::microphone},
            {L("Input Monitoring"), m_perms->inputMonitoring(), PrivacyPane::listenEvent}};
}

bool SettingsModel::showsReopenNote() const {
    return !m_perms->screen() || !m_perms->inputMonitoring() || !m_perms->accessibility();
}

void SettingsModel::openPermission(PrivacyPane pane) {
    PermissionsModel::open(pane, m_services.privacy);
}

void SettingsModel::requestPermission(PrivacyPane pane) {
    PermissionsModel* perms = m_perms.get();
    std::weak_ptr<bool> alive = m_alive;
    PermissionsModel::request(pane, m_services.privacy, [perms, alive] {
        if (!alive.expired()) perms->refresh();
    });
}

// ---- About

std::string SettingsModel::versionLine() {
    return L("Version %@. Open source, model-agnostic.", std::string(Taluvar::version));
}

void SettingsModel::showSample(ProviderDiagnostics::TestResult result, std::vector<std::string> fetched) {
    m_testResult = std::move(result);
    m_fetchedModels = std::move(fetched);
    m_fetchModelsError.reset();
    notify();
}

}  // namespace taluvar
