#include "app/state/AppSettings.h"

#include <limits>

#include "app/state/SettingsTable.h"
#include "core/brain/BrainLaunch.h"
#include "core/brain/LiveProviders.h"
#include "core/text/AppLocalization.h"
#include "core/text/Whitespace.h"
#include "core/wire/Taluvar.h"

namespace taluvar {

namespace {

using F = StateField;

std::string baseURLKey(const std::string& provider) {
    return "baseURL." + BrainLaunch::provider(provider).vendor;
}

}  // namespace

AppSettings::AppSettings(std::shared_ptr<SettingsStore> store, LogSink log)
    : m_store(std::move(store)), m_log(std::move(log)) {
    read();
}

void AppSettings::read() {
    const SettingsStore& s = *m_store;
    if (const auto& aside = s.movedAside()) {
        m_log(aside->empty() ? "the settings file " + s.file().string() +
                                   " could not be read or moved aside; settings will not be saved"
                             : "the settings file " + s.file().string() + " could not be read; moved it to " +
                                   aside->string() + " and started from the defaults");
    }
    auto text = [&](const char* key) { return s.get<std::string>(key); };
    m_mode = inputModeFromRaw(text("mode").value_or("")).value_or(InputMode::background);
    m_brainURL = text("brainURL").value_or(std::string(Taluvar::defaultBrainURL));
    m_provider = text("provider").value_or("OpenAI");
    m_model = text("model").value_or("gpt-6-luna");
    m_driveConsent = s.get<bool>("driveConsent").value_or(false);
    m_confirmRisky = s.get<bool>("confirmRisky").value_or(true);
    m_countdown = s.get<int64_t>("countdown").value_or(3);
    m_showBuddy = s.get<bool>("showBuddy").value_or(true);
    m_followCursor = s.get<bool>("followCursor").value_or(true);
    // A stored number that is not finite cannot come from JSON; a double is any number.
    m_speed = s.get<double>("speed").value_or(0.5);
    m_letModelSeeTaluvar = s.get<bool>("seeTaluvar").value_or(false);
    m_onboarded = s.get<bool>("onboarded").value_or(false);
    std::optional<std::string> live = text("liveProvider");
    m_liveProvider = !live || live->empty() || *live == "auto" ? "auto" : LiveProviders::forApp(live);
    m_autoStartBrain = s.get<bool>("autoStartBrain").value_or(true);
    m_voiceEngine = text("voiceEngine").value_or("auto");
    m_voiceLocale = text("voiceLocale").value_or("");
    auto code = [&](const char* key) -> uint32_t {
        std::optional<int64_t> v = s.get<int64_t>(key);
        if (!v || *v < 0 || *v > std::numeric_limits<uint32_t>::max()) return 0;
        return static_cast<uint32_t>(*v);
    };
    m_customTalkKeyCode = code("customTalkKeyCode");
    m_customTalkModifiers = code("customTalkModifiers");
    m_uiLanguage = AppLocalization::savedCode(s);
    m_launchLanguage = m_uiLanguage;
    m_talkKey = TalkKeys::fromRaw(text("talkKey").value_or("")).value_or(TalkKey::rightOption);
    m_talkMode = text("talkMode").value_or("hold");
}

void AppSettings::remove(const std::string& key) {
    try {
        m_store->remove(key);
    } catch (const SettingsError& e) {
        m_log("cannot remove the setting " + key + ": " + e.what());
    }
}

// ---- writing

void AppSettings::setMode(InputMode mode) {
    writeAs(F::mode, m_mode, mode, "mode", std::string(rawValue(mode)));
}

void AppSettings::setBrainURL(const std::string& url) {
    write(F::brainURL, m_brainURL, url, "brainURL");
}

void AppSettings::setProvider(const std::string& provider) {
    writeProvider(provider, SettingChange::Kind::write);
}

void AppSettings::writeProvider(const std::string& provider, SettingChange::Kind kind) {
    write(F::provider, m_provider, provider, "provider", kind);
}

void AppSettings::setModel(const std::string& model) {
    writeModel(model, SettingChange::Kind::write);
}

void AppSettings::typeModel(const std::string& model) {
    writeModel(model, SettingChange::Kind::edit);
}

void AppSettings::writeModel(const std::string& model, SettingChange::Kind kind) {
    write(F::model, m_model, model, "model", kind);
}

void AppSettings::setDriveConsent(bool consent) {
    write(F::driveConsent, m_driveConsent, consent, "driveConsent");
    if (!consent && m_mode == InputMode::drive) setMode(InputMode::background);
}

void AppSettings::setConfirmRisky(bool confirm) {
    write(F::confirmRisky, m_confirmRisky, confirm, "confirmRisky");
}

void AppSettings::setCountdown(int64_t seconds) {
    write(F::countdown, m_countdown, seconds, "countdown");
}

void AppSettings::setShowBuddy(bool show) {
    write(F::showBuddy, m_showBuddy, show, "showBuddy");
}

void AppSettings::setFollowCursor(bool follow) {
    write(F::followCursor, m_followCursor, follow, "followCursor");
}

void AppSettings::setSpeed(double speed) {
    // A number that is not finite cannot be stored; the store logs it.
    write(F::speed, m_speed, speed, "speed");
}

void AppSettings::setLetModelSeeTaluvar(bool see) {
    write(F::letModelSeeTaluvar, m_letModelSeeTaluvar, see, "seeTaluvar");
}

void AppSettings::setOnboarded(bool onboarded) {
    write(F::onboarded, m_onboarded, onboarded, "onboarded");
}

void AppSettings::setAutoStartBrain(bool autoStart) {
    write(F::autoStartBrain, m_autoStartBrain, autoStart, "autoStartBrain");
}

void AppSettings::setVoiceEngine(const std::string& engine) {
    write(F::voiceEngine, m_voiceEngine, engine, "voiceEngine");
}

void AppSettings::setVoiceLocale(const std::string& locale) {
    write(F::voiceLocale, m_voiceLocale, locale, "voiceLocale");
}

void AppSettings::setLiveProvider(const std::string& provider) {
    write(F::liveProvider, m_liveProvider, provider, "liveProvider");
}

void AppSettings::setTalkKey(TalkKey key) {
    writeAs(F::talkKey, m_talkKey, key, "talkKey", std::string(TalkKeys::rawValue(key)));
}

void AppSettings::setTalkMode(const std::string& mode) {
    write(F::talkMode, m_talkMode, mode, "talkMode");
}

void AppSettings::setCustomTalkKeyCode(uint32_t code) {
    writeAs(F::customTalkKeyCode, m_customTalkKeyCode, code, "customTalkKeyCode", static_cast<int64_t>(code));
}

void AppSettings::setCustomTalkModifiers(uint32_t modifiers) {
    writeAs(F::customTalkModifiers, m_customTalkModifiers, modifiers, "customTalkModifiers",
            static_cast<int64_t>(modifiers));
}

void AppSettings::setUiLanguage(const std::string& code) {
    const bool differs = code != m_uiLanguage;
    m_uiLanguage = code;
    if (differs) {
        try {
            AppLocalization::apply(*m_store, code);
        } catch (const SettingsError& e) {
            m_log(std::string("cannot store the interface language: ") + e.what());
        }
    }
    report(F::uiLanguage, differs);
}

std::string AppSettings::customBaseURL(const std::string& provider) const {
    return m_store->get<std::string>(baseURLKey(provider)).value_or("");
}

void AppSettings::setCustomBaseURL(const std::string& url, const std::string& provider) {
    const std::string before = customBaseURL(provider);
    const std::string trimmed = trimmedWhitespace(url);
    const std::string key = baseURLKey(provider);
    if (!trimmed.empty() && trimmed != BrainLaunch::provider(provider).defaultBaseURL) {
        store(key, trimmed);
    } else {
        remove(key);
    }
    report(F::customBaseURL, customBaseURL(provider) != before);
}

std::string AppSettings::talkKeyLabel() const {
    return TalkKeys::label(m_talkKey, m_customTalkKeyCode, m_customTalkModifiers);
}

std::vector<TalkKeyCap> AppSettings::talkKeyCaps() const {
    return TalkKeys::caps(m_talkKey, m_customTalkKeyCode, m_customTalkModifiers);
}

void AppSettings::commit(StateField field) {
    report(field, true, SettingChange::Kind::commit);
}

bool AppSettings::set(StateField field, const Value& value) {
    const SettingRow* row = SettingsTable::find(field);
    if (!row) return false;
    const auto* text = std::get_if<std::string>(&value);
    const auto* flag = std::get_if<bool>(&value);
    const auto* whole = std::get_if<int64_t>(&value);
    const auto* number = std::get_if<double>(&value);
    switch (row->type) {
        case SettingType::boolean:
            if (!flag) return false;
            break;
        case SettingType::integer:
            if (!whole) return false;
            break;
        case SettingType::number:
            if (!number) return false;
            break;
        case SettingType::text:
            if (!text) return false;
            break;
    }
    auto code = [&]() -> std::optional<uint32_t> {
        if (*whole < 0 || *whole > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        return static_cast<uint32_t>(*whole);
    };
    // A row that runs on commit is written as the user's own edit, so its effect runs too.
    const SettingChange::Kind kind =
        row->applied == SettingApplied::onCommit ? SettingChange::Kind::edit : SettingChange::Kind::write;
    switch (field) {
        case F::mode: {
            std::optional<InputMode> mode = inputModeFromRaw(*text);
            if (!mode) return false;
            setMode(*mode);
            return true;
        }
        case F::brainURL:
            setBrainURL(*text);
            return true;
        case F::provider:
            writeProvider(*text, kind);
            return true;
        case F::model:
            writeModel(*text, kind);
            return true;
        case F::customBaseURL:
            setCustomBaseURL(*text, m_provider);
            return true;
        case F::driveConsent:
            setDriveConsent(*flag);
            return true;
        case F::confirmRisky:
            setConfirmRisky(*flag);
            return true;
        case F::countdown:
            setCountdown(*whole);
            return true;
        case F::showBuddy:
            setShowBuddy(*flag);
            return true;
        case F::followCursor:
            setFollowCursor(*flag);
            return true;
        case F::speed:
            setSpeed(*number);
            return true;
        case F::letModelSeeTaluvar:
            setLetModelSeeTaluvar(*flag);
            return true;
        case F::onboarded:
            setOnboarded(*flag);
            return true;
        case F::autoStartBrain:
            setAutoStartBrain(*flag);
            return true;
        case F::voiceEngine:
            setVoiceEngine(*text);
            return true;
        case F::voiceLocale:
            setVoiceLocale(*text);
            return true;
        case F::liveProvider:
            setLiveProvider(*text);
            return true;
        case F::talkKey: {
            std::optional<TalkKey> key = TalkKeys::fromRaw(*text);
            if (!key) return false;
            setTalkKey(*key);
            return true;
        }
        case F::talkMode:
            setTalkMode(*text);
            return true;
        case F::customTalkKeyCode: {
            std::optional<uint32_t> c = code();
            if (!c) return false;
            setCustomTalkKeyCode(*c);
            return true;
        }
        case F::customTalkModifiers: {
            std::optional<uint32_t> c = code();
            if (!c) return false;
            setCustomTalkModifiers(*c);
            return true;
        }
        case F::uiLanguage:
            setUiLanguage(*text);
            return true;
        default:
            return false;
    }
}

}  // namespace taluvar
