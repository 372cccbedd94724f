#pragma once

#include <string_view>
#include <vector>

#include "app/state/AppState.h"

namespace taluvar {

// What a change of one setting does beyond storing it.
enum class SettingEffect {
    none,
    buddy,                   // shown on the buddy at once
    talkKey,                 // the shell registers the talk key again
    nextSession,             // read when the next session is made
    reconnect,               // the session is made again now
    restartBrainNow,         // the brain this application started stops and starts again
    restartBrainAfterPause,  // the same, once typing has paused
};

// When the effect runs: on every write, or when the form commits the value
// (a picked provider, Return in the model field, the window closing).
enum class SettingApplied { onWrite, onCommit };

enum class SettingType { boolean, integer, number, text };

struct SettingRow {
    AppState::Field field;
    std::string_view key;  // in the settings file
    SettingType type;
    std::string_view defaultValue;  // as the settings file would hold it
    std::string_view readRule;      // what reading makes of a stored value
    SettingEffect effect;
    SettingApplied applied;
};

// Every persisted setting, one row each: what a newcomer needs to know about
// flipping it. AppState's setters follow it through applySettingEffect().
class SettingsTable {
  public:
    [[nodiscard]] static const std::vector<SettingRow>& rows();
    // The row of a field; nullptr for shown state, which is not a setting.
    [[nodiscard]] static const SettingRow* find(AppState::Field field);
    [[nodiscard]] static SettingEffect effect(AppState::Field field);
};

}  // namespace taluvar
