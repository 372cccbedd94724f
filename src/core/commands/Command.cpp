#include "core/commands/Command.h"

#include <type_traits>

namespace taluvar {

namespace {

template <typename>
inline constexpr bool kAlwaysFalse = false;

}  // namespace

std::string_view Command::verb() const {
    return std::visit(
        [](const auto& c) -> std::string_view {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Move>)
                return "move";
            else if constexpr (std::is_same_v<T, Click>)
                return "click";
            else if constexpr (std::is_same_v<T, Double>)
                return "double";
            else if constexpr (std::is_same_v<T, Drag>)
                return "drag";
            else if constexpr (std::is_same_v<T, Scroll>)
                return "scroll";
            else if constexpr (std::is_same_v<T, Type>)
                return "type";
            else if constexpr (std::is_same_v<T, Press>)
                return "press";
            else if constexpr (std::is_same_v<T, Hold> || std::is_same_v<T, HoldMouse>)
                return "hold";
            else if constexpr (std::is_same_v<T, Release> || std::is_same_v<T, ReleaseMouse>)
                return "release";
            else if constexpr (std::is_same_v<T, Wait>)
                return "wait";
            else if constexpr (std::is_same_v<T, Inspect>)
                return "inspect";
            else if constexpr (std::is_same_v<T, Say>)
                return "say";
            else if constexpr (std::is_same_v<T, Done>)
                return "done";
            else if constexpr (std::is_same_v<T, Note>)
                return "note";
            else if constexpr (std::is_same_v<T, TaskAdd> || std::is_same_v<T, TaskActivate> ||
                               std::is_same_v<T, TaskDone>)
                return "task";
            else if constexpr (std::is_same_v<T, Open>)
                return "open";
            else if constexpr (std::is_same_v<T, Quit>)
                return "quit";
            else
                static_assert(kAlwaysFalse<T>, "every case has a verb");
        },
        value);
}

bool Command::isMutating() const {
    std::string_view v = verb();
    return v == "click" || v == "double" || v == "drag" || v == "type" || v == "press" || v == "hold" ||
           v == "scroll" || v == "open" || v == "quit";
}

std::optional<PixelPoint> Command::point() const {
    if (const auto* c = as<Move>()) return PixelPoint{c->x, c->y};
    if (const auto* c = as<Click>()) return PixelPoint{c->x, c->y};
    if (const auto* c = as<Double>()) return PixelPoint{c->x, c->y};
    if (const auto* c = as<Drag>()) return PixelPoint{c->x1, c->y1};
    if (const auto* c = as<Scroll>()) return PixelPoint{c->x, c->y};
    if (const auto* c = as<Inspect>()) return PixelPoint{c->x + c->w / 2, c->y + c->h / 2};
    return std::nullopt;
}

}  // namespace taluvar
