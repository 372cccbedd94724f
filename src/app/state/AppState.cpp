#include "app/state/AppState.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

#include "app/checks/ProviderErrors.h"
#include "app/state/ReferenceDate.h"
#include "app/state/Relaunch.h"
#include "app/state/SettingsTable.h"
#include "client/runtime/SerialQueue.h"
#include "core/brain/BrainLaunch.h"
#include "core/brain/LiveProviders.h"
#include "core/system/Log.h"
#include "core/text/AppLocalization.h"
#include "core/text/TextCatalog.h"
#include "core/text/Whitespace.h"
#include "core/wire/Taluvar.h"

namespace taluvar {

namespace {

constexpr const char* reopenToSettingsKey = "reopenToSettings";
constexpr const char* onboardingResumePageKey = "onboardingResumePage";

std::string baseURLKey(const std::string& provider) {
    return "baseURL." + BrainLaunch::provider(provider).vendor;
}

}  // namespace

AppState::AppState(Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_timers(m_services.scheduler, m_services.mainThread),
      m_book({m_services.historyFile, m_services.persistHistory,
              m_services.log ? m_services.log : Log::sink(LogCategory::app),
              [this] { return m_services.now(); }, [this] { emitChanged(Field::tasks); }}) {
    if (!m_services.log) m_services.log = Log::sink(LogCategory::app);
    if (!m_services.now) m_services.now = [] { return ReferenceDate::now(); };
    if (!m_services.background) m_backgroundQueue = std::make_unique<SerialQueue>("taluvar.app");
    if (!m_services.relaunch) m_services.relaunch = [] { return relaunchThisApplication(); };
    if (!m_services.quit) m_services.quit = [] { QCoreApplication::quit(); };
    if (!m_services.friendlyError) m_services.friendlyError = &ProviderDiagnostics::friendlyError;
    readSettings();
    m_book.loadHistory();
}

AppState::~AppState() {
    m_brainRestart.cancel();
    if (m_session) m_session->close();
}

// ---- reading

void AppState::readSettings() {
    const SettingsStore& s = *m_services.settings;
    if (const auto& aside = s.movedAside()) {
        log(aside->empty() ? "the settings file " + s.file().string() +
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

// ---- storing

template <class T>
void AppState::store(const std::string& key, const T& value) {
    try {
        m_services.settings->set(key, value);
    } catch (const SettingsError& e) {
        log(std::string("cannot store the setting ") + key + ": " + e.what());
    }
}

void AppState::removeSetting(const std::string& key) {
    try {
        m_services.settings->remove(key);
    } catch (const SettingsError& e) {
        log(std::string("cannot remove the setting ") + key + ": " + e.what());
    }
}

void AppState::log(const std::string& line) const {
    m_services.log(line);
}

// ---- persisted settings

void AppState::setMode(InputMode mode) {
    const InputMode previous = m_mode;
    m_mode = mode;
    emitChanged(Field::mode);
    store("mode", std::string(rawValue(mode)));
    if (mode != previous) applySettingEffect(Field::mode);
}

void AppState::setBrainURL(const std::string& url) {
    m_brainURL = url;
    emitChanged(Field::brainURL);
    store("brainURL", url);
}

void AppState::setProvider(const std::string& provider) {
    m_provider = provider;
    emitChanged(Field::provider);
    store("provider", provider);
}

void AppState::setModel(const std::string& model) {
    m_model = model;
    emitChanged(Field::model);
    store("model", model);
}

void AppState::setDriveConsent(bool consent) {
    m_driveConsent = consent;
    emitChanged(Field::driveConsent);
    store("driveConsent", consent);
    if (!consent && m_mode == InputMode::drive) setMode(InputMode::background);
}

void AppState::setConfirmRisky(bool confirm) {
    const bool previous = m_confirmRisky;
    m_confirmRisky = confirm;
    emitChanged(Field::confirmRisky);
    store("confirmRisky", confirm);
    if (confirm != previous) applySettingEffect(Field::confirmRisky);
}

void AppState::setCountdown(int64_t seconds) {
    m_countdown = seconds;
    emitChanged(Field::countdown);
    store("countdown", seconds);
}

void AppState::setShowBuddy(bool show) {
    m_showBuddy = show;
    emitChanged(Field::showBuddy);
    store("showBuddy", show);
    applySettingEffect(Field::showBuddy);
}

void AppState::setFollowCursor(bool follow) {
    m_followCursor = follow;
    emitChanged(Field::followCursor);
    store("followCursor", follow);
    applySettingEffect(Field::followCursor);
}

void AppState::setSpeed(double speed) {
    const double previous = m_speed;
    m_speed = speed;
    emitChanged(Field::speed);
    // A number that is not finite cannot be stored; the store logs it.
    store("speed", speed);
    if (speed != previous) applySettingEffect(Field::speed);
}

void AppState::setLetModelSeeTaluvar(bool see) {
    m_letModelSeeTaluvar = see;
    emitChanged(Field::letModelSeeTaluvar);
    store("seeTaluvar", see);
}

void AppState::setOnboarded(bool onboarded) {
    m_onboarded = onboarded;
    emitChanged(Field::onboarded);
    store("onboarded", onboarded);
}

void AppState::setAutoStartBrain(bool autoStart) {
    m_autoStartBrain = autoStart;
    emitChanged(Field::autoStartBrain);
    store("autoStartBrain", autoStart);
}

void AppState::setVoiceEngine(const std::string& engine) {
    m_voiceEngine = engine;
    emitChanged(Field::voiceEngine);
    store("voiceEngine", engine);
}

void AppState::setVoiceLocale(const std::string& locale) {
    m_voiceLocale = locale;
    emitChanged(Field::voiceLocale);
    store("voiceLocale", locale);
}

void AppState::setLiveProvider(const std::string& provider) {
    m_liveProvider = provider;
    emitChanged(Field::liveProvider);
    store("liveProvider", provider);
}

void AppState::setTalkKey(TalkKey key) {
    m_talkKey = key;
    emitChanged(Field::talkKey);
    store("talkKey", std::string(TalkKeys::rawValue(key)));
}

void AppState::setTalkMode(const std::string& mode) {
    m_talkMode = mode;
    emitChanged(Field::talkMode);
    store("talkMode", mode);
}

void AppState::setCustomTalkKeyCode(uint32_t code) {
    m_customTalkKeyCode = code;
    emitChanged(Field::customTalkKeyCode);
    store("customTalkKeyCode", static_cast<int64_t>(code));
}

void AppState::setCustomTalkModifiers(uint32_t modifiers) {
    m_customTalkModifiers = modifiers;
    emitChanged(Field::customTalkModifiers);
    store("customTalkModifiers", static_cast<int64_t>(modifiers));
}

void AppState::setUiLanguage(const std::string& code) {
    const std::string previous = m_uiLanguage;
    m_uiLanguage = code;
    emitChanged(Field::uiLanguage);
    if (code == previous) return;
    try {
        AppLocalization::apply(*m_services.settings, code);
    } catch (const SettingsError& e) {
        log(std::string("cannot store the interface language: ") + e.what());
    }
}

bool AppState::setSetting(Field field, const SettingValue& value) {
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
    switch (field) {
        case Field::mode: {
            std::optional<InputMode> mode = inputModeFromRaw(*text);
            if (!mode) return false;
            setMode(*mode);
            break;
        }
        case Field::brainURL:
            setBrainURL(*text);
            break;
        case Field::provider:
            setProvider(*text);
            break;
        case Field::model:
            setModel(*text);
            break;
        case Field::customBaseURL:
            setCustomBaseURL(*text, m_provider);
            break;
        case Field::driveConsent:
            setDriveConsent(*flag);
            break;
        case Field::confirmRisky:
            setConfirmRisky(*flag);
            break;
        case Field::countdown:
            setCountdown(*whole);
            break;
        case Field::showBuddy:
            setShowBuddy(*flag);
            break;
        case Field::followCursor:
            setFollowCursor(*flag);
            break;
        case Field::speed:
            setSpeed(*number);
            break;
        case Field::letModelSeeTaluvar:
            setLetModelSeeTaluvar(*flag);
            break;
        case Field::onboarded:
            setOnboarded(*flag);
            break;
        case Field::autoStartBrain:
            setAutoStartBrain(*flag);
            break;
        case Field::voiceEngine:
            setVoiceEngine(*text);
            break;
        case Field::voiceLocale:
            setVoiceLocale(*text);
            break;
        case Field::liveProvider:
            setLiveProvider(*text);
            break;
        case Field::talkKey: {
            std::optional<TalkKey> key = TalkKeys::fromRaw(*text);
            if (!key) return false;
            setTalkKey(*key);
            break;
        }
        case Field::talkMode:
            setTalkMode(*text);
            break;
        case Field::customTalkKeyCode: {
            std::optional<uint32_t> c = code();
            if (!c) return false;
            setCustomTalkKeyCode(*c);
            break;
        }
        case Field::customTalkModifiers: {
            std::optional<uint32_t> c = code();
            if (!c) return false;
            setCustomTalkModifiers(*c);
            break;
        }
        case Field::uiLanguage:
            setUiLanguage(*text);
            break;
        default:
            return false;
    }
    if (row->applied == SettingApplied::onCommit) applySettingEffect(field);
    return true;
}

// ---- shown state

void AppState::setHotkeyConflict(std::optional<std::string> conflict) {
    m_hotkeyConflict = std::move(conflict);
    emitChanged(Field::hotkeyConflict);
}

void AppState::setSettingsPane(SettingsPane pane) {
    m_settingsPane = pane;
    emitChanged(Field::settingsPane);
}

void AppState::setStatus(ConnectionStatus status) {
    m_status = std::move(status);
    emitChanged(Field::status);
}

void AppState::setLabel(BuddyState label) {
    m_label = label;
    emitChanged(Field::label);
}

void AppState::setDraft(std::string draft) {
    m_draft = std::move(draft);
    emitChanged(Field::draft);
}

void AppState::setListeningFlag(bool listening) {
    m_listening = listening;
    emitChanged(Field::listening);
}

void AppState::setLiveFlag(bool live) {
    m_live = live;
    emitChanged(Field::live);
}

void AppState::setLiveDetail(std::optional<std::string> detail) {
    m_liveDetail = std::move(detail);
    emitChanged(Field::liveDetail);
}

void AppState::setLiveError(std::optional<std::string> error) {
    m_liveError = std::move(error);
    emitChanged(Field::liveError);
}

void AppState::setBrainNote(std::optional<std::string> note) {
    m_brainNote = std::move(note);
    emitChanged(Field::brainNote);
}

void AppState::setLastError(std::optional<std::string> error, std::optional<ErrorAction> action) {
    m_lastError = std::move(error);
    emitChanged(Field::lastError);
    m_lastErrorAction = action;
    emitChanged(Field::lastErrorAction);
}

void AppState::setDemo(DemoState demo) {
    m_demo = std::move(demo);
    emitChanged(Field::demo);
}

bool AppState::takeReopenToSettings() {
    if (!m_services.settings->get<bool>(reopenToSettingsKey).value_or(false)) return false;
    removeSetting(reopenToSettingsKey);
    return true;
}

// ---- derived values

InputMode AppState::effectiveMode() const {
    return BrainLaunch::effectiveMode(m_forcedMode.value_or(m_mode), m_provider, m_driveConsent);
}

std::string AppState::talkKeyLabel() const {
    return TalkKeys::label(m_talkKey, m_customTalkKeyCode, m_customTalkModifiers);
}

std::vector<TalkKeyCap> AppState::talkKeyCaps() const {
    return TalkKeys::caps(m_talkKey, m_customTalkKeyCode, m_customTalkModifiers);
}

std::string AppState::customBaseURL(const std::string& provider) const {
    return m_services.settings->get<std::string>(baseURLKey(provider)).value_or("");
}

void AppState::setCustomBaseURL(const std::string& url, const std::string& provider) {
    const std::string trimmed = trimmedWhitespace(url);
    const std::string key = baseURLKey(provider);
    if (!trimmed.empty() && trimmed != BrainLaunch::provider(provider).defaultBaseURL) {
        store(key, trimmed);
    } else {
        removeSetting(key);
    }
    emitChanged(Field::customBaseURL);
    applySettingEffect(Field::customBaseURL);
}

void AppState::reopenApp(bool openSettings) {
    if (openSettings) store(reopenToSettingsKey, true);
    relaunch([this, openSettings](const std::string& why) {
        if (openSettings) removeSetting(reopenToSettingsKey);
        // Keep working with a brain of this process.
        connect();
        setLastError(why, std::nullopt);
    });
}

void AppState::reopenOnboarding(int64_t page, std::function<void(const std::string&)> failed) {
    store(onboardingResumePageKey, page);
    relaunch([this, failed = std::move(failed)](const std::string& why) {
        removeSetting(onboardingResumePageKey);
        // The dry run may have had a session on the brain that was stopped.
        if (m_session) connect();
        if (failed) failed(why);
    });
}

std::optional<int64_t> AppState::takeOnboardingResumePage() {
    std::optional<int64_t> page = m_services.settings->get<int64_t>(onboardingResumePageKey);
    if (m_services.settings->value(onboardingResumePageKey)) removeSetting(onboardingResumePageKey);
    return page;
}

void AppState::relaunch(std::function<void(const std::string&)> failed) {
    std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<BrainControl> brain = m_services.brain;
    // The new process must not find the old brain still on its port.
    runInBackground([this, alive, brain, failed = std::move(failed)] {
        if (brain) brain->stop();
        m_timers.post([this, alive, failed] {
            if (alive.expired()) return;
            std::optional<std::string> failure = m_services.relaunch();
            if (!failure) {
                m_services.quit();
                return;
            }
            log("cannot start Noravel again: " + *failure);
            failed(L("Noravel could not restart itself: %@", *failure));
        });
    });
}

void AppState::runInBackground(std::function<void()> work) {
    if (m_services.background) {
        m_services.background(std::move(work));
    } else {
        m_backgroundQueue->async(std::move(work));
    }
}

bool AppState::hasKey(const std::string& account) const {
    return m_services.keychain && m_services.keychain->has(account);
}

bool AppState::screenPermitted() const {
    return m_services.permissions && m_services.permissions->screenRecording();
}

bool AppState::accessibilityPermitted() const {
    return m_services.permissions && m_services.permissions->accessibility();
}

// ---- voice

void AppState::stop() {
    if (m_voice) {
        m_voice->stop();
        return;
    }
    // Without voice there is no microphone to stop; the agent still stops.
    m_pendingText.clear();
    if (m_session) m_session->userStop();
}

void AppState::endLive(bool notify, bool keepError) {
    if (m_voice) m_voice->endLive(notify, keepError);
}

std::string AppState::friendlyLiveError(const std::string& code) const {
    return m_voice ? m_voice->friendlyLiveError(code) : code;
}

}  // namespace taluvar
