#include "app/shell/AppVoice.h"

#include "app/state/AppState.h"

namespace taluvar {

AppVoice::AppVoice(AppState& state, Services services)
    : m_state(state), m_session(std::move(services.session)) {
    VoiceController::Services v;
    v.host = this;
    v.buddy = std::move(services.buddy);
    v.microphone = std::move(services.microphone);
    v.speech = std::move(services.speech);
    v.scheduler = std::move(services.scheduler);
    v.mainThread = std::move(services.mainThread);
    m_controller = std::make_unique<VoiceController>(std::move(v));
    m_state.setVoice(this);
    // A session is made or dropped with each change of the connection: frames follow it.
    m_watch = QObject::connect(&m_state, &AppState::changed, [this](AppState::Field field) {
        if (field == AppState::Field::status) m_controller->sessionChanged();
    });
}

AppVoice::~AppVoice() {
    QObject::disconnect(m_watch);
    m_state.setVoice(nullptr);
}

void AppVoice::stop() {
    m_controller->stop();
}

void AppVoice::endLive(bool notify, bool keepError) {
    m_controller->endLive(notify, keepError);
}

std::string AppVoice::friendlyLiveError(const std::string& code) {
    return VoiceController::friendlyLiveError(code);
}

std::string AppVoice::liveProvider() const {
    return m_state.settings().liveProvider();
}

std::string AppVoice::provider() const {
    return m_state.settings().provider();
}

std::string AppVoice::voiceEngine() const {
    return m_state.settings().voiceEngine();
}

std::string AppVoice::voiceLocale() const {
    return m_state.settings().voiceLocale();
}

bool AppVoice::usesLocalVoice() const {
    return m_state.usesLocalVoice();
}

std::optional<std::string> AppVoice::missingKey() const {
    return m_state.missingKey();
}

bool AppVoice::hasKey(const std::string& account) const {
    return m_state.hasKey(account);
}

bool AppVoice::screenPermitted() const {
    return m_state.screenPermitted();
}

ConnectionStatus AppVoice::status() const {
    return m_state.status();
}

VoiceSession* AppVoice::voiceSession() const {
    return m_state.connection().session() ? m_session() : nullptr;
}

void AppVoice::connect() {
    m_state.connection().connect();
}

void AppVoice::ask(const std::string& text, bool fromPopover) {
    m_state.ask(text, fromPopover);
}

bool AppVoice::taskRunning() const {
    return m_state.book().current() != nullptr;
}

void AppVoice::dropPendingText() {
    m_state.dropPendingText();
}

bool AppVoice::listening() const {
    return m_state.listening();
}

void AppVoice::setListeningFlag(bool listening) {
    m_state.setListeningFlag(listening);
}

bool AppVoice::live() const {
    return m_state.live();
}

void AppVoice::setLiveFlag(bool live) {
    m_state.setLiveFlag(live);
}

void AppVoice::setLiveDetail(std::optional<std::string> detail) {
    m_state.setLiveDetail(std::move(detail));
}

void AppVoice::setLiveError(std::optional<std::string> error) {
    m_state.setLiveError(std::move(error));
}

void AppVoice::setLastError(std::optional<std::string> error, std::optional<ErrorAction> action) {
    m_state.setLastError(std::move(error), action);
}

bool AppVoice::localLiveActive() const {
    return m_state.localLiveActive();
}

void AppVoice::setLocalLiveActive(bool active) {
    m_state.setLocalLiveActive(active);
}

}  // namespace taluvar
