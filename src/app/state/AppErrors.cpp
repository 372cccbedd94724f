// Errors the user can fix, their remedies, and the voice values the settings show.
#include "app/checks/ProviderErrors.h"
#include "app/state/AppState.h"
#include "core/brain/BrainLaunch.h"
#include "core/brain/LiveProviders.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

bool containsAny(const std::string& lower, std::initializer_list<const char*> needles) {
    for (const char* needle : needles)
        if (lower.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace

void AppState::runErrorAction(ErrorAction action) {
    if (action == ErrorAction::openModels) {
        if (onOpenSettings) onOpenSettings(SettingsPane::models);
        return;
    }
    const PrivacyPane pane = *privacyPane(action);
    if (action == ErrorAction::grantSpeech) {
        PermissionsModel::open(pane, m_services.privacy);
    } else {
        PermissionsModel::request(pane, m_services.privacy, [] {});
    }
}

std::optional<std::string> AppState::missingKey() const {
    const BrainLaunch::Provider& record = BrainLaunch::provider(m_settings.provider());
    if (!record.keyAccount) return std::nullopt;
    if (hasKey(*record.keyAccount)) return std::nullopt;
    if (record.vendor == "openai-compatible") {
        std::string base = m_settings.customBaseURL(m_settings.provider());
        if (base.empty()) base = record.defaultBaseURL;
        if (containsAny(unicode::lowercased(base), {"localhost", "127.0.0.1"})) return std::nullopt;
    }
    return L("%@ needs a key. Paste it in Settings > Models.", record.name);
}

void AppState::showBrainError(const ErrorEvent& error) {
    const std::string& message = error.message;
    const std::string lower = unicode::lowercased(message);
    const BrainLaunch::Provider& record = BrainLaunch::provider(m_settings.provider());
    auto explained = [&](int status) {
        return m_services.friendlyError(status, message, record.name, record.vendor, m_settings.model());
    };
    if (containsAny(lower, {"http 404", "does not exist", "do not have access", "model_not_found"})) {
        setLastError(ProviderDiagnostics::modelNotEnabled(record.name, record.vendor, m_settings.model()),
                     ErrorAction::openModels);
    } else if (containsAny(lower, {"http 401", "api key", "unauthorized"})) {
        setLastError(ProviderDiagnostics::invalidKey(record.name), ErrorAction::openModels);
    } else if (containsAny(lower, {"http 402", "insufficient", "arrearage", "quota"})) {
        setLastError(explained(402), ErrorAction::openModels);
    } else if (containsAny(lower, {"http 403", "forbidden", "permission"})) {
        setLastError(explained(403), ErrorAction::openModels);
    } else if (error.code == "audio.no_stt") {
        setLastError(message, ErrorAction::openModels);
    } else if (containsAny(lower, {"providererror"})) {
        setLastError(message, ErrorAction::openModels);
    } else if (containsAny(lower, {"screen recording", "no frames"})) {
        setLastError(message, ErrorAction::grantScreen);
    } else {
        setLastError(message, std::nullopt);
    }
}

bool AppState::usesLocalVoice() const {
    if (m_settings.voiceEngine() == "mac") return true;
    if (BrainLaunch::provider(m_settings.provider()).vendor == "ollama") return true;
    for (const char* account : {"DASHSCOPE_API_KEY", "OPENAI_API_KEY", "GEMINI_API_KEY", "ZHIPUAI_API_KEY"})
        if (hasKey(account)) return false;
    return true;
}

std::string AppState::liveEngineDescription() const {
    const std::string resolved =
        LiveProviders::resolve(m_settings.liveProvider(), m_settings.provider(),
                               [this](const std::string& account) { return hasKey(account); });
    if (resolved.rfind("gemini", 0) == 0) return L("Gemini Live (realtime audio + screen)");
    if (resolved.rfind("openai", 0) == 0) return L("OpenAI Realtime (realtime audio + screen)");
    if (usesLocalVoice()) return L("Hands-free (this computer's speech + %@)", m_settings.provider());
    return L("Hands-free (continuous voice + %@)", m_settings.provider());
}

}  // namespace taluvar
