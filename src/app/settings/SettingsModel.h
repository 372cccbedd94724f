#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/checks/TestResult.h"
#include "app/kit/ColorToken.h"
#include "app/settings/SettingsServices.h"
#include "app/state/AppState.h"
#include "core/brain/BrainLaunch.h"
#include "core/brain/LiveProviders.h"

namespace taluvar {

// Everything the settings window decides, without painting: what each pane
// shows from the application state, what a control writes back, and the
// window's own state (the key editor, the last connection test and model
// fetch). It keeps no setting of its own. Main thread only.
class SettingsModel : public QObject {
    Q_OBJECT

  public:
    // The Presets menu lists at most this many fetched models.
    static constexpr size_t presetLimit = 40;
    // The Region picker's tag for an address that is no preset; never stored.
    static constexpr std::string_view customRegionTag = "__custom__";

    SettingsModel(AppState& state, SettingsServices services, QObject* parent = nullptr);
    ~SettingsModel() override;

    [[nodiscard]] AppState& state() const { return m_state; }
    [[nodiscard]] PermissionsModel& perms() const { return *m_perms; }

    // ---- the window
    // Shown: follows the provider; the Privacy pane starts polling.
    void appeared();
    // Closed: edits made on the Models pane reach the brain.
    void disappeared();
    [[nodiscard]] bool shown() const { return m_shown; }
    // The sidebar's pick; none (a click beside the rows) keeps the pane.
    void selectPane(std::optional<SettingsPane> pane);
    // The application came to the front again.
    void applicationActivated();
    void syncKeyAccountToProvider();

    // ---- Models: the "Model" section
    // The catalogue row of the chosen provider.
    [[nodiscard]] const BrainLaunch::Provider& row() const;
    // The picker's selection: the catalogue name equal to the stored one, or none.
    [[nodiscard]] std::optional<std::string> pickedProvider() const;
    void chooseProvider(const std::string& name);
    void editModel(const std::string& text);
    // Return in the model field.
    void commitModel();
    struct PresetMenu {
        std::vector<std::string> available;    // "Available on your account"
        std::vector<std::string> recommended;  // "Recommended vision models"
    };
    [[nodiscard]] bool showsPresets() const;
    [[nodiscard]] PresetMenu presets() const;
    void choosePreset(const std::string& id);
    // Region, base address and the test row: not for the demo provider.
    [[nodiscard]] bool showsEndpointRows() const;
    struct RegionEntry {
        std::string label;  // in the interface language
        std::string tag;
        friend bool operator==(const RegionEntry&, const RegionEntry&) = default;
    };
    // Empty when the provider has no presets, and the picker is hidden.
    [[nodiscard]] std::vector<RegionEntry> regions() const;
    [[nodiscard]] std::string regionSelection() const;
    void chooseRegion(const std::string& tag);
    // The stored override, else the catalogue's address.
    [[nodiscard]] std::string currentBaseURL() const;
    // What the API base URL field shows: the stored override, or empty.
    [[nodiscard]] std::string baseURLField() const;
    void editBaseURL(const std::string& text);
    void commitBaseURL();
    [[nodiscard]] bool showsReset() const;
    void resetBaseURL();

    struct StatusLook {
        std::string text;
        ColorToken color;
    };
    [[nodiscard]] static StatusLook statusLook(const ConnectionStatus& status);
    [[nodiscard]] bool showsRetry() const;
    void retry();

    // ---- Models: connection test and model fetch
    void runConnectionTest();
    void runFetchModels();
    [[nodiscard]] bool testingConnection() const { return m_testingConnection; }
    [[nodiscard]] const std::optional<ProviderDiagnostics::TestResult>& testResult() const {
        return m_testResult;
    }
    [[nodiscard]] bool fetchingModels() const { return m_fetchingModels; }
    [[nodiscard]] const std::vector<std::string>& fetchedModels() const { return m_fetchedModels; }
    [[nodiscard]] const std::optional<std::string>& fetchModelsError() const { return m_fetchModelsError; }
    struct FetchLine {
        std::string text;
        bool error = false;
    };
    [[nodiscard]] std::optional<FetchLine> fetchLine() const;

    // ---- Models: API keys
    [[nodiscard]] const std::string& keyAccount() const { return m_keyAccount; }
    [[nodiscard]] const std::string& keyDraft() const { return m_keyDraft; }
    [[nodiscard]] bool keySaved() const { return m_keySaved; }
    [[nodiscard]] bool replacing() const { return m_replacing; }
    [[nodiscard]] bool showKey() const { return m_showKey; }
    [[nodiscard]] bool saveFailed() const { return m_saveFailed; }
    [[nodiscard]] std::string labelForKeyAccount(const std::string& account) const;
    void chooseKeyAccount(const std::string& account);
    // The "Saved" row instead of the entry row.
    [[nodiscard]] bool showsSavedRow() const;
    void replaceKey();
    void removeKey();
    void editKeyDraft(const std::string& text);
    void toggleShowKey();
    void pasteKey();
    [[nodiscard]] bool canSaveKey() const;
    void saveCurrentKey();
    [[nodiscard]] std::optional<std::string> keyHint() const;

    // ---- General
    void chooseLanguage(const std::string& code);
    // A click on the locked Drive segment: consent and mode in one step.
    void requestDrive();
    // "Provider · model", with the default model when none is typed.
    [[nodiscard]] std::string modelSummary() const;
    void configureModels();

    // ---- Shortcuts
    // The talk keys the picker offers: every one this desktop can see.
    [[nodiscard]] std::vector<TalkKey> offeredTalkKeys() const;
    [[nodiscard]] std::string talkKeyRowText(TalkKey key) const;
    // The portable code of a key event's native scan code, from the keyboard
    // in use; unset where the desktop gives no such map.
    [[nodiscard]] std::function<std::optional<uint16_t>(uint32_t scanCode)> scanCodes() const;
    [[nodiscard]] std::optional<std::string> recorderLabel() const;
    void recordShortcut(uint32_t keyCode, uint32_t modifiers);
    void useRightOption();

    // ---- Voice
    struct Choice {
        std::string value;
        std::string title;  // in the interface language
    };
    [[nodiscard]] static std::vector<Choice> liveEngines();
    [[nodiscard]] static std::vector<Choice> voiceEngines();
    // "Same as this computer" first, then the recogniser's languages.
    [[nodiscard]] std::vector<Choice> voiceLocales() const;
    // Which path turns speech into text now.
    [[nodiscard]] std::string voiceNowLine() const;

    // ---- Privacy
    struct PermissionRow {
        std::string title;  // in the interface language
        bool granted = false;
        PrivacyPane anchor = PrivacyPane::screenCapture;
    };
    [[nodiscard]] std::vector<PermissionRow> permissionRows() const;
    [[nodiscard]] bool showsReopenNote() const;
    void openPermission(PrivacyPane pane);
    void requestPermission(PrivacyPane pane);

    // ---- About
    [[nodiscard]] static std::string versionLine();

    // For the screenshot mode: a finished test and fetch, as if the user ran them.
    void showSample(ProviderDiagnostics::TestResult result, std::vector<std::string> fetched);

  Q_SIGNALS:
    // Something the panes show changed: the window's own state or a field of the state.
    void changed();

  private:
    void stateChanged(AppState::Field field);
    // The shown results no longer belong to the model.
    void modelChanged();
    void updatePolling();
    [[nodiscard]] bool modelsShown() const;
    [[nodiscard]] std::optional<std::string> storedKey(const BrainLaunch::Provider& row) const;
    void resetKeyEntry();
    void notify() { Q_EMIT changed(); }

    AppState& m_state;
    SettingsServices m_services;
    std::unique_ptr<PermissionsModel> m_perms;
    bool m_shown = false;
    std::string m_lastProvider;
    std::string m_lastModel;

    std::string m_keyAccount = "OPENAI_API_KEY";
    std::string m_keyDraft;
    bool m_keySaved = false;
    bool m_replacing = false;
    bool m_showKey = false;
    bool m_saveFailed = false;
    bool m_testingConnection = false;
    std::optional<ProviderDiagnostics::TestResult> m_testResult;
    bool m_fetchingModels = false;
    std::vector<std::string> m_fetchedModels;
    std::optional<std::string> m_fetchModelsError;

    // Posted work and check answers hold this weakly and do nothing once the model is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
