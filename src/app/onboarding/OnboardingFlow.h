#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/onboarding/OnboardingCopy.h"
#include "app/onboarding/OnboardingPage.h"
#include "app/state/MainTimers.h"
#include "app/state/PermissionsModel.h"
#include "client/platform/KeychainStore.h"

namespace taluvar {

class AppState;

// What the first-run window keeps while it is open, and every step it takes:
// the page and how it moves on, the grants of the permission pages, the key
// being typed on the model page, and the relaunch that comes back to a page.
// Settings and keys live in the application state and the keychain. Main
// thread only.
class OnboardingFlow : public QObject {
    Q_OBJECT

  public:
    struct Services {
        // The probes and the desktop's settings pages behind "Allow".
        PrivacySettings privacy;
        MainTimers timers;
        // The store the application state reads the keys from.
        std::shared_ptr<KeychainStore> keychain;
    };

    // A granted permission moves its page on after this long.
    static constexpr std::chrono::milliseconds advanceDelay{600};

    // Opens at the page a relaunch stored, which is consumed, else at the first page.
    OnboardingFlow(AppState& state, Services services, QObject* parent = nullptr);
    // Opens at `page`, leaving a stored page alone; `replied` shows the
    // greeting's answer. For screenshots.
    OnboardingFlow(AppState& state, Services services, OnboardingPage page, bool replied,
                   QObject* parent = nullptr);
    ~OnboardingFlow() override;

    [[nodiscard]] AppState& state() const { return m_state; }
    [[nodiscard]] PermissionsModel& permissions() const { return *m_perms; }
    [[nodiscard]] OnboardingPage page() const { return m_page; }
    [[nodiscard]] OnboardingCopy copy() const { return OnboardingCopy::of(m_page); }
    // The current permission page's grant; false on the other pages.
    [[nodiscard]] bool granted() const;
    [[nodiscard]] bool askedScreen() const { return m_askedScreen; }
    [[nodiscard]] bool replied() const { return m_replied; }
    // A relaunch is under way.
    [[nodiscard]] bool relaunching() const { return m_relaunching; }
    // Why the last relaunch could not start, until the page changes.
    [[nodiscard]] const std::optional<std::string>& relaunchError() const { return m_relaunchError; }

    // Polls the grants while the window is on screen.
    void windowShown();
    void windowHidden();

    // The next page; nothing on the last one. A pending automatic advance is
    // called off, so it cannot skip the page moved to.
    void next();
    // A permission page's primary button: "Allow", or "Reopen Noravel" after
    // Screen Recording was asked for.
    void primaryAction();
    [[nodiscard]] bool primaryReopens() const;
    // Starts the application again, to come back to this page.
    void reopen();
    void chooseLanguage(const std::string& code);
    // Marks onboarding done, then calls onFinish.
    void finish();
    std::function<void()> onFinish = [] {};

    // ---- the model page
    [[nodiscard]] const std::string& keyDraft() const { return m_keyDraft; }
    void setKeyDraft(std::string draft);
    [[nodiscard]] bool showKey() const { return m_showKey; }
    void toggleShowKey();
    [[nodiscard]] bool saveFailed() const { return m_saveFailed; }
    // The chosen provider needs no key, or its key is stored.
    [[nodiscard]] bool hasKey() const;
    [[nodiscard]] bool draftIsBlank() const;
    void chooseProvider(const std::string& name);
    // Takes the clipboard's text, trimmed, when there is any.
    void paste(const std::string& clipboard);
    // Stores the trimmed draft under the provider's account; one retry after
    // removing the item. True when stored.
    bool saveKey();
    // Saves a typed key first and stays when that fails.
    void continueFromModel();
    // Removes the stored key at once, so a new one can be typed.
    void replaceKey();
    void useDemoModel();

  Q_SIGNALS:
    // Anything the window shows changed.
    void changed();
    void pageChanged();

  private:
    void watchGrants();
    void grantsChanged();

    AppState& m_state;
    Services m_services;
    std::unique_ptr<PermissionsModel> m_perms;
    OnboardingPage m_page = OnboardingPage::microphone;
    bool m_askedScreen = false;
    bool m_replied = false;
    bool m_lastGranted = false;
    TimerHandle m_advance;
    bool m_relaunching = false;
    std::optional<std::string> m_relaunchError;
    std::string m_keyDraft;
    bool m_showKey = false;
    bool m_saveFailed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
