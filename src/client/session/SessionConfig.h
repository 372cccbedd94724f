#pragma once

#include <optional>
#include <string>

#include "client/capture/CaptureOptions.h"
#include "core/wire/InputMode.h"
#include "core/wire/Taluvar.h"

namespace taluvar {

// Everything the application decides before a session is built. The session
// keeps its own copy; later changes to the owner's copy do not reach it.
struct SessionConfig {
    std::string brainURL = std::string(Taluvar::defaultBrainURL);
    InputMode mode = InputMode::dryRun;
    bool driveConsent = false;
    std::optional<std::string> targetApp;
    CaptureOptions capture;
    bool captureEnabled = true;
    // Without an overlay: true approves a confirmation request, false or none denies it.
    std::optional<bool> autoConfirm;
    double staleMs = 1500;
    bool flyBeforeActing = true;
    std::optional<bool> interruptOnUserInput;
    bool speakLive = false;
    double confirmCountdown = 10;  // seconds, the longest countdown the overlay shows

    // The explicit choice when made; else the user's input interrupts the agent
    // in dry run and drive, and not in background mode, where both work side by side.
    [[nodiscard]] bool interruptsOnInput() const {
        if (interruptOnUserInput) return *interruptOnUserInput;
        return mode != InputMode::background;
    }
};

}  // namespace taluvar
