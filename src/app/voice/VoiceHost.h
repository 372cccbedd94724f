#pragma once

#include <optional>
#include <string>

#include "app/state/ConnectionStatus.h"
#include "app/state/ErrorAction.h"
#include "app/voice/VoiceSession.h"

namespace taluvar {

// What the voice operations read and write of the application state. The
// names are the state's own. Main thread only.
class VoiceHost {
  public:
    virtual ~VoiceHost() = default;

    // ---- settings and what follows from them
    [[nodiscard]] virtual std::string liveProvider() const = 0;
    [[nodiscard]] virtual std::string provider() const = 0;
    [[nodiscard]] virtual std::string voiceEngine() const = 0;
    [[nodiscard]] virtual std::string voiceLocale() const = 0;
    [[nodiscard]] virtual bool usesLocalVoice() const = 0;
    [[nodiscard]] virtual std::optional<std::string> missingKey() const = 0;
    [[nodiscard]] virtual bool hasKey(const std::string& account) const = 0;
    [[nodiscard]] virtual bool screenPermitted() const = 0;

    // ---- the brain
    [[nodiscard]] virtual ConnectionStatus status() const = 0;
    // None while there is no session; connect() may make one at once.
    [[nodiscard]] virtual VoiceSession* voiceSession() const = 0;
    virtual void connect() = 0;

    // ---- requests
    virtual void ask(const std::string& text, bool fromPopover) = 0;
    // A task is running (a record is "active").
    [[nodiscard]] virtual bool taskRunning() const = 0;
    // Queued requests are dropped.
    virtual void dropPendingText() = 0;

    // ---- the voice fields
    [[nodiscard]] virtual bool listening() const = 0;
    virtual void setListeningFlag(bool listening) = 0;
    [[nodiscard]] virtual bool live() const = 0;
    virtual void setLiveFlag(bool live) = 0;
    virtual void setLiveDetail(std::optional<std::string> detail) = 0;
    virtual void setLiveError(std::optional<std::string> error) = 0;
    virtual void setLastError(std::optional<std::string> error, std::optional<ErrorAction> action) = 0;
    [[nodiscard]] virtual bool localLiveActive() const = 0;
    virtual void setLocalLiveActive(bool active) = 0;
};

}  // namespace taluvar
