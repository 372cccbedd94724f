#pragma once

namespace taluvar {

// Each observable field of the application state, the settings first;
// AppState::changed() names the one written, whether or not its value differs.
enum class StateField {
    mode,
    brainURL,
    provider,
    model,
    driveConsent,
    confirmRisky,
    countdown,
    showBuddy,
    followCursor,
    speed,
    letModelSeeTaluvar,
    onboarded,
    autoStartBrain,
    voiceEngine,
    voiceLocale,
    liveProvider,
    talkKey,
    talkMode,
    customTalkKeyCode,
    customTalkModifiers,
    uiLanguage,
    customBaseURL,
    hotkeyConflict,
    settingsPane,
    status,
    label,
    tasks,
    draft,
    listening,
    live,
    liveDetail,
    liveError,
    brainNote,
    lastError,
    lastErrorAction,
    demo,
};

}  // namespace taluvar
