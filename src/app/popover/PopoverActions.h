#pragma once

#include <functional>

namespace taluvar {

// What the popover asks of its host beyond the application state: the
// windows it opens, quitting, and the voice operations. An action left unset
// does nothing, except quit, which ends the Qt event loop.
struct PopoverActions {
    std::function<void()> openSettings;
    std::function<void()> openHistory;
    std::function<void()> quit;
    std::function<void()> startListening;
    std::function<void()> stopListening;
    std::function<void(bool)> setLive;
};

}  // namespace taluvar
