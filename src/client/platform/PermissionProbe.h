#pragma once

namespace taluvar {

// What this desktop lets the agent do, read without asking the user anything.
// A platform's probe checks each answer at the call and remembers nothing; a
// call may wait on the display, the accessibility bus or the sound server.
class PermissionProbe {
  public:
    virtual ~PermissionProbe() = default;
    // The screen can be read.
    [[nodiscard]] virtual bool screenRecording() = 0;
    // Input can be posted and other applications' interfaces read.
    [[nodiscard]] virtual bool accessibility() = 0;
    // A microphone is there to listen to.
    [[nodiscard]] virtual bool microphone() = 0;
    // The user's own input can be watched.
    [[nodiscard]] virtual bool inputMonitoring() = 0;
};

}  // namespace taluvar
