#include "app/onboarding/OnboardingFlow.h"

#include "app/state/AppState.h"
#include "core/brain/BrainLaunch.h"
#include "core/text/Whitespace.h"

namespace taluvar {

namespace {
constexpr const char* demoProvider = "Demo";
constexpr const char* demoModel = "demo";
}  // namespace

OnboardingFlow::OnboardingFlow(AppState& state, Services services, QObject* parent)
    : OnboardingFlow(state, std::move(services), OnboardingPage::microphone, false, parent) {
    // The stored page is taken whatever it holds, so the next window starts at the beginning.
    if (std::optional<int64_t> stored = m_state.takeOnboardingResumePage()) {
        m_page = onboardingPageFromRaw(*stored).value_or(OnboardingPage::microphone);
        m_lastGranted = granted();
    }
}

OnboardingFlow::OnboardingFlow(AppState& state, Services services, OnboardingPage page, bool replied,
                               QObject* parent)
    : QObject(parent),
      m_state(state),
      m_services(std::move(services)),
      m_perms(std::make_unique<PermissionsModel>(m_services.privacy.probe, m_services.timers)),
      m_page(page),
      m_replied(replied) {
    m_lastGranted = granted();
    watchGrants();
}

OnboardingFlow::~OnboardingFlow() {
    m_advance.cancel();
    m_perms->stopPolling();
}

void OnboardingFlow::watchGrants() {
    for (auto signal : {&PermissionsModel::microphoneChanged, &PermissionsModel::screenChanged,
                        &PermissionsModel::accessibilityChanged})
        QObject::connect(m_perms.get(), signal, this, &OnboardingFlow::grantsChanged);
}

bool OnboardingFlow::granted() const {
    switch (m_page) {
        case OnboardingPage::microphone:
            return m_perms->microphone();
        case OnboardingPage::screen:
            return m_perms->screen();
        case OnboardingPage::accessibility:
            return m_perms->accessibility();
        default:
            return false;
    }
}

void OnboardingFlow::grantsChanged() {
    const bool now = granted();
    if (now == m_lastGranted) return;
    m_lastGranted = now;
    if (now && isPermissionPage(m_page)) {
        m_advance.cancel();
        std::weak_ptr<bool> alive = m_alive;
        m_advance = m_services.timers.after(advanceDelay, [this, alive] {
            if (!alive.expired()) next();
        });
    }
    Q_EMIT changed();
}

void OnboardingFlow::windowShown() {
    m_perms->poll();
}

void OnboardingFlow::windowHidden() {
    m_perms->stopPolling();
}

void OnboardingFlow::next() {
    if (m_page == OnboardingPage::sayHi) return;
    m_advance.cancel();
    m_advance = {};
    m_page = static_cast<OnboardingPage>(rawValue(m_page) + 1);
    m_relaunchError.reset();
    Q_EMIT pageChanged();
    Q_EMIT changed();
    grantsChanged();
}

bool OnboardingFlow::primaryReopens() const {
    return m_page == OnboardingPage::screen && m_askedScreen && !granted();
}

void OnboardingFlow::primaryAction() {
    const std::optional<PrivacyPane> pane = copy().pane;
    if (!pane) return;
    if (primaryReopens()) {
        reopen();
        return;
    }
    if (m_page == OnboardingPage::screen && !m_askedScreen) {
        m_askedScreen = true;
        Q_EMIT changed();
    }
    PermissionsModel* perms = m_perms.get();
    PermissionsModel::request(*pane, m_services.privacy, [perms] { perms->refresh(); });
}

void OnboardingFlow::reopen() {
    // A second press while the first relaunch waits for the brain would start two.
    if (m_relaunching) return;
    m_relaunching = true;
    m_relaunchError.reset();
    Q_EMIT changed();
    std::weak_ptr<bool> alive = m_alive;
    m_state.reopenOnboarding(rawValue(m_page), [this, alive](const std::string& why) {
        if (alive.expired()) return;
        m_relaunching = false;
        m_relaunchError = why;
        Q_EMIT changed();
    });
}

void OnboardingFlow::chooseLanguage(const std::string& code) {
    m_state.settings().setUiLanguage(code);
    reopen();
}

void OnboardingFlow::finish() {
    m_state.settings().setOnboarded(true);
    if (onFinish) onFinish();
}

// ---- the model page

void OnboardingFlow::setKeyDraft(std::string draft) {
    if (draft == m_keyDraft) return;
    m_keyDraft = std::move(draft);
    Q_EMIT changed();
}

void OnboardingFlow::toggleShowKey() {
    m_showKey = !m_showKey;
    Q_EMIT changed();
}

bool OnboardingFlow::hasKey() const {
    const BrainLaunch::Provider& provider = BrainLaunch::provider(m_state.settings().provider());
    if (!provider.keyAccount) return true;
    return m_services.keychain && m_services.keychain->has(*provider.keyAccount);
}

bool OnboardingFlow::draftIsBlank() const {
    return trimmedWhitespace(m_keyDraft).empty();
}

void OnboardingFlow::chooseProvider(const std::string& name) {
    const BrainLaunch::Provider& provider = BrainLaunch::provider(name);
    m_state.settings().setProvider(provider.name);
    m_state.settings().setModel(provider.defaultModel);
    m_keyDraft.clear();
    m_saveFailed = false;
    Q_EMIT changed();
}

void OnboardingFlow::paste(const std::string& clipboard) {
    std::string trimmed = trimmedWhitespace(clipboard);
    if (trimmed.empty()) return;
    m_keyDraft = std::move(trimmed);
    m_saveFailed = false;
    Q_EMIT changed();
}

bool OnboardingFlow::saveKey() {
    const std::optional<std::string>& account =
        BrainLaunch::provider(m_state.settings().provider()).keyAccount;
    if (!account) return false;
    const std::string trimmed = trimmedWhitespace(m_keyDraft);
    if (trimmed.empty()) return false;
    bool saved = false;
    if (KeychainStore* keychain = m_services.keychain.get()) {
        saved = keychain->save(trimmed, *account);
        if (!saved) {
            (void)keychain->remove(*account);
            saved = keychain->save(trimmed, *account);
        }
    }
    m_saveFailed = !saved;
    if (saved) {
        m_keyDraft.clear();
        m_showKey = false;
    }
    Q_EMIT changed();
    if (saved) m_state.settings().keyChanged();
    return saved;
}

void OnboardingFlow::continueFromModel() {
    if (!draftIsBlank()) {
        (void)saveKey();
        if (m_saveFailed) return;
    }
    next();
}

void OnboardingFlow::replaceKey() {
    const std::optional<std::string>& account =
        BrainLaunch::provider(m_state.settings().provider()).keyAccount;
    if (account && m_services.keychain) (void)m_services.keychain->remove(*account);
    // The keychain is not watched: the page reads it again now.
    Q_EMIT changed();
}

void OnboardingFlow::useDemoModel() {
    m_state.settings().setProvider(demoProvider);
    m_state.settings().setModel(demoModel);
    m_keyDraft.clear();
    m_saveFailed = false;
    Q_EMIT changed();
}

}  // namespace taluvar
