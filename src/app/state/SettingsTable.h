#pragma once

#include <string_view>
#include <vector>

#include "app/state/StateField.h"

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

// When the effect runs: on every write, or only on the user's own edit of the
// field and when the form commits it (a picked provider, Return in the model
// field, the window closing). Reconnecting and restarting the brain now follow
// a write only when the value differs; a commit restarts the brain now.
enum class SettingApplied { onWrite, onCommit };

enum class SettingType { boolean, integer, number, text };

struct SettingRow {
    StateField field;
    std::string_view key;  // in the settings file
    SettingType type;
    std::string_view defaultValue;  // as the settings file would hold it
    std::string_view readRule;      // what reading makes of a stored value
    SettingEffect effect;
    SettingApplied applied;
};

// Every persisted setting, one row each: what a newcomer needs to know about
// flipping it. The settings part only writes values; the connection
// controller runs each change's effect from this table. API keys live in the
// keychain: saving or removing one commits the provider.
class SettingsTable {
  public:
    [[nodiscard]] static const std::vector<SettingRow>& rows();
    // The row of a field; nullptr for shown state, which is not a setting.
    [[nodiscard]] static const SettingRow* find(StateField field);
    [[nodiscard]] static SettingEffect effect(StateField field);
};

}  // namespace taluvar
