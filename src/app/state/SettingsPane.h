#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/text/TextKey.h"
#include "core/wire/Codec.h"

namespace taluvar {

// The panes of the settings window, in their order.
enum class SettingsPane { general, voice, models, safety, shortcuts, privacy, about };

// The raw values are the panes' titles too, translated where they are shown.
constexpr std::array<std::pair<SettingsPane, std::string_view>, 7> enumStrings(SettingsPane) {
    return {{{SettingsPane::general, textKey("General")},
             {SettingsPane::voice, textKey("Voice")},
             {SettingsPane::models, textKey("Models")},
             {SettingsPane::safety, textKey("Safety")},
             {SettingsPane::shortcuts, textKey("Shortcuts")},
             {SettingsPane::privacy, textKey("Privacy")},
             {SettingsPane::about, textKey("About")}}};
}

inline constexpr std::array<SettingsPane, 7> allSettingsPanes = {
    SettingsPane::general,   SettingsPane::voice,   SettingsPane::models, SettingsPane::safety,
    SettingsPane::shortcuts, SettingsPane::privacy, SettingsPane::about};

[[nodiscard]] constexpr std::string_view rawValue(SettingsPane pane) {
    return codec::toString(pane);
}
// Exact, case-sensitive.
[[nodiscard]] constexpr std::optional<SettingsPane> settingsPaneFromRaw(std::string_view raw) {
    return codec::fromString<SettingsPane>(raw);
}

// The colour a pane's icon is tinted with: the platform's gray or a palette token.
enum class PaneTint { gray, canopy, sky, hold, landed };

struct PaneIcon {
    std::string_view symbol;  // a symbol name the views map to an icon of their own
    PaneTint tint;
    friend bool operator==(const PaneIcon&, const PaneIcon&) = default;
};

[[nodiscard]] constexpr PaneIcon icon(SettingsPane pane) {
    switch (pane) {
        case SettingsPane::general:
            return {"gearshape.fill", PaneTint::gray};
        case SettingsPane::voice:
            return {"mic.fill", PaneTint::canopy};
        case SettingsPane::models:
            return {"cpu", PaneTint::sky};
        case SettingsPane::safety:
            return {"shield.fill", PaneTint::hold};
        case SettingsPane::shortcuts:
            return {"command", PaneTint::gray};
        case SettingsPane::privacy:
            return {"lock.fill", PaneTint::landed};
        case SettingsPane::about:
            return {"info", PaneTint::gray};
    }
    return {"", PaneTint::gray};
}

}  // namespace taluvar
