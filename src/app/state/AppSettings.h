#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/state/SettingChange.h"
#include "app/state/TalkKey.h"
#include "core/system/LogSink.h"
#include "core/wire/InputMode.h"
#include "core/wire/SettingsStore.h"

namespace taluvar {

// The user's persisted settings: their values, read from and written to the
// settings file by the rules of the settings table. It only writes values and
// reports each write; what a change does is the connection controller's.
// Main thread only.
class AppSettings {
  public:
    using Report = std::function<void(const SettingChange&)>;
    // Any setting's value: bool, whole number, number or text, as its row in
    // the settings table says; modes and talk keys as their stored text.
    using Value = std::variant<bool, int64_t, double, std::string>;

    // Reads every setting; reading reports nothing.
    AppSettings(std::shared_ptr<SettingsStore> store, LogSink log);
    // Where writes are reported; nothing is reported until it is set.
    void setReport(Report report) { m_report = std::move(report); }

    [[nodiscard]] InputMode mode() const { return m_mode; }
    void setMode(InputMode mode);
    [[nodiscard]] const std::string& brainURL() const { return m_brainURL; }
    void setBrainURL(const std::string& url);
    [[nodiscard]] const std::string& provider() const { return m_provider; }
    void setProvider(const std::string& provider);
    [[nodiscard]] const std::string& model() const { return m_model; }
    void setModel(const std::string& model);
    // A keystroke in the model field: the brain restarts once typing pauses.
    void typeModel(const std::string& model);
    [[nodiscard]] bool driveConsent() const { return m_driveConsent; }
    // Turning it off also leaves drive mode.
    void setDriveConsent(bool consent);
    [[nodiscard]] bool confirmRisky() const { return m_confirmRisky; }
    void setConfirmRisky(bool confirm);
    [[nodiscard]] int64_t countdown() const { return m_countdown; }
    void setCountdown(int64_t seconds);
    [[nodiscard]] bool showBuddy() const { return m_showBuddy; }
    void setShowBuddy(bool show);
    [[nodiscard]] bool followCursor() const { return m_followCursor; }
    void setFollowCursor(bool follow);
    [[nodiscard]] double speed() const { return m_speed; }
    void setSpeed(double speed);
    [[nodiscard]] bool letModelSeeTaluvar() const { return m_letModelSeeTaluvar; }
    void setLetModelSeeTaluvar(bool see);
    [[nodiscard]] bool onboarded() const { return m_onboarded; }
    void setOnboarded(bool onboarded);
    [[nodiscard]] bool autoStartBrain() const { return m_autoStartBrain; }
    void setAutoStartBrain(bool autoStart);
    [[nodiscard]] const std::string& voiceEngine() const { return m_voiceEngine; }
    void setVoiceEngine(const std::string& engine);
    [[nodiscard]] const std::string& voiceLocale() const { return m_voiceLocale; }
    void setVoiceLocale(const std::string& locale);
    [[nodiscard]] const std::string& liveProvider() const { return m_liveProvider; }
    void setLiveProvider(const std::string& provider);
    [[nodiscard]] TalkKey talkKey() const { return m_talkKey; }
    void setTalkKey(TalkKey key);
    [[nodiscard]] const std::string& talkMode() const { return m_talkMode; }
    void setTalkMode(const std::string& mode);
    [[nodiscard]] uint32_t customTalkKeyCode() const { return m_customTalkKeyCode; }
    void setCustomTalkKeyCode(uint32_t code);
    [[nodiscard]] uint32_t customTalkModifiers() const { return m_customTalkModifiers; }
    void setCustomTalkModifiers(uint32_t modifiers);
    [[nodiscard]] const std::string& uiLanguage() const { return m_uiLanguage; }
    void setUiLanguage(const std::string& code);
    // The interface language in effect since launch.
    [[nodiscard]] const std::string& launchLanguage() const { return m_launchLanguage; }
    // The API base address stored for the provider's vendor; empty for its default.
    [[nodiscard]] std::string customBaseURL(const std::string& provider) const;
    // Trimmed; empty or the provider's default address removes the override.
    void setCustomBaseURL(const std::string& url, const std::string& provider);

    // The talk key's label and key caps, from its three fields.
    [[nodiscard]] std::string talkKeyLabel() const;
    [[nodiscard]] std::vector<TalkKeyCap> talkKeyCaps() const;

    // Writes the setting of `field` as the user's own edit; false, and nothing
    // written, when `field` is no setting or the value is not of its type or
    // not one it takes.
    [[nodiscard]] bool set(StateField field, const Value& value);
    // The form is done with `field`: its effect runs now, whether or not the
    // value changed.
    void commit(StateField field);
    // An API key was saved or removed in the keychain. A key belongs to the
    // provider's settings: this commits the provider.
    void keyChanged() { commit(StateField::provider); }

    // Values kept in the settings file outside the table, such as a relaunch's
    // requests; a failure is logged.
    template <class T>
    void store(const std::string& key, const T& value) {
        try {
            m_store->set(key, value);
        } catch (const SettingsError& e) {
            m_log("cannot store the setting " + key + ": " + e.what());
        }
    }
    void remove(const std::string& key);
    [[nodiscard]] const SettingsStore& file() const { return *m_store; }

  private:
    void read();
    void report(StateField field, bool differs, SettingChange::Kind kind = SettingChange::Kind::write) {
        if (m_report) m_report(SettingChange{field, kind, differs});
    }
    // Sets one value, stores it under `key` in its stored form, and reports the write.
    template <class T, class Stored>
    void writeAs(StateField field, T& value, const T& to, const char* key, const Stored& stored,
                 SettingChange::Kind kind = SettingChange::Kind::write) {
        const bool differs = to != value;
        value = to;
        store(key, stored);
        report(field, differs, kind);
    }
    template <class T>
    void write(StateField field, T& value, const T& to, const char* key,
               SettingChange::Kind kind = SettingChange::Kind::write) {
        writeAs(field, value, to, key, to, kind);
    }
    void writeProvider(const std::string& provider, SettingChange::Kind kind);
    void writeModel(const std::string& model, SettingChange::Kind kind);

    std::shared_ptr<SettingsStore> m_store;
    LogSink m_log;
    Report m_report;

    InputMode m_mode = InputMode::background;
    std::string m_brainURL;
    std::string m_provider;
    std::string m_model;
    bool m_driveConsent = false;
    bool m_confirmRisky = true;
    int64_t m_countdown = 3;
    bool m_showBuddy = true;
    bool m_followCursor = true;
    double m_speed = 0.5;
    bool m_letModelSeeTaluvar = false;
    bool m_onboarded = false;
    bool m_autoStartBrain = true;
    std::string m_voiceEngine = "auto";
    std::string m_voiceLocale;
    std::string m_liveProvider = "auto";
    TalkKey m_talkKey = TalkKey::rightOption;
    std::string m_talkMode = "hold";
    uint32_t m_customTalkKeyCode = 0;
    uint32_t m_customTalkModifiers = 0;
    std::string m_uiLanguage;
    std::string m_launchLanguage;
};

}  // namespace taluvar
