#pragma once

#include <string>

namespace taluvar {

// The voice operations the connection's reports call into: the user's stop of
// everything, the end of Live, and the wording of Live errors.
class VoiceControl {
  public:
    virtual ~VoiceControl() = default;
    virtual void stop() = 0;
    virtual void endLive(bool notify, bool keepError) = 0;
    [[nodiscard]] virtual std::string friendlyLiveError(const std::string& code) = 0;
};

}  // namespace taluvar
