#pragma once

#include <QMetaObject>
#include <functional>
#include <memory>

#include "app/state/VoiceControl.h"
#include "app/voice/VoiceController.h"
#include "app/voice/VoiceHost.h"

namespace taluvar {

class AppState;

// The voice operations bound to the application state: the state's stop and
// Live endings go to the voice controller, and the controller reads and
// writes the state through its host interface. Main thread only.
class AppVoice final : public VoiceControl, private VoiceHost {
  public:
    struct Services {
        std::shared_ptr<VoiceBuddy> buddy;
        std::shared_ptr<AudioInput> microphone;
        std::shared_ptr<SpeechService> speech;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<MainThreadDispatcher> mainThread;
        // The current session's voice side; none while there is no session.
        std::function<VoiceSession*()> session = [] { return static_cast<VoiceSession*>(nullptr); };
    };

    // Registers with the state, and leaves it again when destroyed.
    AppVoice(AppState& state, Services services);
    ~AppVoice() override;
    AppVoice(const AppVoice&) = delete;
    AppVoice& operator=(const AppVoice&) = delete;

    [[nodiscard]] VoiceController& controller() { return *m_controller; }

    // VoiceControl
    void stop() override;
    void endLive(bool notify, bool keepError) override;
    [[nodiscard]] std::string friendlyLiveError(const std::string& code) override;

  private:
    // VoiceHost
    [[nodiscard]] std::string liveProvider() const override;
    [[nodiscard]] std::string provider() const override;
    [[nodiscard]] std::string voiceEngine() const override;
    [[nodiscard]] std::string voiceLocale() const override;
    [[nodiscard]] bool usesLocalVoice() const override;
    [[nodiscard]] std::optional<std::string> missingKey() const override;
    [[nodiscard]] bool hasKey(const std::string& account) const override;
    [[nodiscard]] bool screenPermitted() const override;
    [[nodiscard]] ConnectionStatus status() const override;
    [[nodiscard]] VoiceSession* voiceSession() const override;
    void connect() override;
    void ask(const std::string& text, bool fromPopover) override;
    [[nodiscard]] bool taskRunning() const override;
    void dropPendingText() override;
    [[nodiscard]] bool listening() const override;
    void setListeningFlag(bool listening) override;
    [[nodiscard]] bool live() const override;
    void setLiveFlag(bool live) override;
    void setLiveDetail(std::optional<std::string> detail) override;
    void setLiveError(std::optional<std::string> error) override;
    void setLastError(std::optional<std::string> error, std::optional<ErrorAction> action) override;
    [[nodiscard]] bool localLiveActive() const override;
    void setLocalLiveActive(bool active) override;

    AppState& m_state;
    std::function<VoiceSession*()> m_session;
    std::unique_ptr<VoiceController> m_controller;
    QMetaObject::Connection m_watch;
};

}  // namespace taluvar
