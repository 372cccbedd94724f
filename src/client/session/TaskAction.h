#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/wire/EventType.h"

namespace taluvar {

// What the user does to one of the brain's tasks.
enum class TaskAction { activate, dismiss, finish };

constexpr std::array<std::pair<TaskAction, std::string_view>, 3> enumStrings(TaskAction) {
    return {{{TaskAction::activate, EventType::taskActivate},
             {TaskAction::dismiss, EventType::taskDismiss},
             {TaskAction::finish, EventType::taskFinish}}};
}

// The message type that carries the action.
[[nodiscard]] constexpr std::string_view rawValue(TaskAction action) {
    for (const auto& [a, text] : enumStrings(action))
        if (a == action) return text;
    return {};
}

}  // namespace taluvar
