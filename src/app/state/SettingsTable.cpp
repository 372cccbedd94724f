#include "app/state/SettingsTable.h"

namespace taluvar {

namespace {

using F = StateField;
using E = SettingEffect;
using T = SettingType;
constexpr SettingApplied onWrite = SettingApplied::onWrite;
constexpr SettingApplied onCommit = SettingApplied::onCommit;

}  // namespace

const std::vector<SettingRow>& SettingsTable::rows() {
    static const std::vector<SettingRow> table = {
        {F::mode, "mode", T::text, "background", "an unknown mode reads as background", E::reconnect,
         onWrite},
        {F::brainURL, "brainURL", T::text, "ws://127.0.0.1:8765/v1/session",
         "an address a session cannot open uses the default", E::nextSession, onWrite},
        {F::provider, "provider", T::text, "OpenAI", "as stored", E::restartBrainNow, onCommit},
        {F::model, "model", T::text, "gpt-6-luna", "as stored", E::restartBrainAfterPause, onCommit},
        {F::customBaseURL, "baseURL.<vendor>", T::text, "", "absent or the provider's default means none",
         E::restartBrainAfterPause, onWrite},
        {F::driveConsent, "driveConsent", T::boolean, "false",
         "as stored; turning it off also leaves drive mode", E::nextSession, onWrite},
        {F::confirmRisky, "confirmRisky", T::boolean, "true", "as stored", E::restartBrainNow, onWrite},
        {F::countdown, "countdown", T::integer, "3", "seconds before a confirmed command runs",
         E::nextSession, onWrite},
        {F::showBuddy, "showBuddy", T::boolean, "true", "as stored", E::buddy, onWrite},
        {F::followCursor, "followCursor", T::boolean, "true", "as stored", E::buddy, onWrite},
        {F::speed, "speed", T::number, "0.5", "any number; below 0.25 slow, above 0.75 fast",
         E::restartBrainNow, onWrite},
        {F::letModelSeeTaluvar, "seeTaluvar", T::boolean, "false", "as stored", E::nextSession, onWrite},
        {F::onboarded, "onboarded", T::boolean, "false", "as stored", E::none, onWrite},
        {F::autoStartBrain, "autoStartBrain", T::boolean, "true", "as stored", E::nextSession, onWrite},
        {F::voiceEngine, "voiceEngine", T::text, "auto", "as stored", E::none, onWrite},
        {F::voiceLocale, "voiceLocale", T::text, "", "empty is the system's", E::none, onWrite},
        {F::liveProvider, "liveProvider", T::text, "auto", "empty or auto is auto; others by their live name",
         E::none, onWrite},
        {F::talkKey, "talkKey", T::text, "rightOption", "an unknown key reads as rightOption", E::talkKey,
         onWrite},
        {F::talkMode, "talkMode", T::text, "hold", "as stored", E::talkKey, onWrite},
        {F::customTalkKeyCode, "customTalkKeyCode", T::integer, "0", "outside 0…2³²−1 reads as 0", E::talkKey,
         onWrite},
        {F::customTalkModifiers, "customTalkModifiers", T::integer, "0", "outside 0…2³²−1 reads as 0",
         E::talkKey, onWrite},
        {F::uiLanguage, "uiLanguage", T::text, "",
         "a code without a table reads as the system's; in effect from the next launch", E::none, onWrite},
    };
    return table;
}

const SettingRow* SettingsTable::find(StateField field) {
    for (const SettingRow& row : rows())
        if (row.field == field) return &row;
    return nullptr;
}

SettingEffect SettingsTable::effect(StateField field) {
    const SettingRow* row = find(field);
    return row ? row->effect : SettingEffect::none;
}

}  // namespace taluvar
