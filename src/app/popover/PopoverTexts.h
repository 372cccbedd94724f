#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/kit/ColorToken.h"
#include "app/popover/PopoverClock.h"
#include "app/state/ConnectionStatus.h"
#include "app/state/TalkKey.h"
#include "app/state/TaskRecord.h"
#include "companion/model/BuddyState.h"
#include "core/wire/InputMode.h"

// What the popover's sections show, decided from the state's values alone.
namespace taluvar::popover {

// The header's status word and the colour of its dot.
struct StatusWord {
    std::string text;
    ColorToken dot;
};
// While connected the buddy's state speaks; otherwise the connection does.
[[nodiscard]] StatusWord statusWord(const ConnectionStatus& status, BuddyState label);

// The brain's note shows until the connection is up.
[[nodiscard]] bool showsBrainProblem(const std::optional<std::string>& note, const ConnectionStatus& status);

// What sits at the end of the request field.
enum class SendControl { send, keycap, none };
// The send button once the draft holds anything but white space, else the
// talk key's cap when there is a talk key.
[[nodiscard]] SendControl sendControl(std::string_view draft, TalkKey talkKey);

// The caption under "Continuous voice".
[[nodiscard]] std::string liveCaption(bool live, const std::optional<std::string>& detail);
// A Live failure shows only once Live is off.
[[nodiscard]] bool showsLiveError(bool live, const std::optional<std::string>& error);
// The note under the mode picker: the Demo provider always dry-runs.
[[nodiscard]] std::string modeNote(const std::string& provider, InputMode mode);

// Minutes and seconds of a running time: "0:59", "62:05".
[[nodiscard]] std::string elapsed(double seconds);
// How long ago a task started: "1 m" to "59 m", "1 h" to "23 h", then the
// weekday of the start in the clock's locale and time zone.
[[nodiscard]] std::string ago(double referenceSeconds, const PopoverClock& clock);
// The time at the end of a step row: the confirmation countdown while it
// waits, its measured time once it has one, else nothing.
[[nodiscard]] std::optional<std::string> stepTime(const Step& step, int64_t countdown);
// What a screen reader hears for a step row besides its words.
[[nodiscard]] std::string stepAccessibleValue(const Step& step);

}  // namespace taluvar::popover
