#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/commands/MouseButton.h"
#include "core/wire/Mapping.h"

namespace taluvar {

// One parsed command line. Coordinates are pixels of the screenshot the brain
// looked at; key names are canonical.
struct Command {
    struct Move {
        int64_t x, y;
        friend bool operator==(const Move&, const Move&) = default;
    };
    struct Click {
        int64_t x, y;
        MouseButton button = MouseButton::left;
        int64_t count = 1;
        friend bool operator==(const Click&, const Click&) = default;
    };
    struct Double {
        int64_t x, y;
        friend bool operator==(const Double&, const Double&) = default;
    };
    struct Drag {
        int64_t x1, y1, x2, y2;
        friend bool operator==(const Drag&, const Drag&) = default;
    };
    struct Scroll {
        int64_t x, y, dx, dy;
        friend bool operator==(const Scroll&, const Scroll&) = default;
    };
    struct Type {
        std::string text;
        friend bool operator==(const Type&, const Type&) = default;
    };
    struct Press {
        std::vector<std::string> keys;
        friend bool operator==(const Press&, const Press&) = default;
    };
    // The key "all" means every held key and button.
    struct Hold {
        std::string key;
        friend bool operator==(const Hold&, const Hold&) = default;
    };
    struct Release {
        std::string key;
        friend bool operator==(const Release&, const Release&) = default;
    };
    struct HoldMouse {
        MouseButton button = MouseButton::left;
        friend bool operator==(const HoldMouse&, const HoldMouse&) = default;
    };
    struct Wait {
        int64_t ms;
        friend bool operator==(const Wait&, const Wait&) = default;
    };
    struct Inspect {
        int64_t x, y, w, h;
        friend bool operator==(const Inspect&, const Inspect&) = default;
    };
    struct Say {
        std::string text;
        friend bool operator==(const Say&, const Say&) = default;
    };
    struct Done {
        std::string text;
        friend bool operator==(const Done&, const Done&) = default;
    };
    struct Note {
        std::string text;
        friend bool operator==(const Note&, const Note&) = default;
    };
    struct TaskAdd {
        std::string text;
        friend bool operator==(const TaskAdd&, const TaskAdd&) = default;
    };
    struct TaskActivate {
        int64_t id;
        friend bool operator==(const TaskActivate&, const TaskActivate&) = default;
    };
    struct TaskDone {
        int64_t id;
        friend bool operator==(const TaskDone&, const TaskDone&) = default;
    };
    struct Open {
        std::string target;
        friend bool operator==(const Open&, const Open&) = default;
    };
    struct Quit {
        std::string target;
        friend bool operator==(const Quit&, const Quit&) = default;
    };
    struct ReleaseMouse {
        friend bool operator==(const ReleaseMouse&, const ReleaseMouse&) = default;
    };

    using Value =
        std::variant<Move, Click, Double, Drag, Scroll, Type, Press, Hold, Release, HoldMouse, Wait, Inspect,
                     Say, Done, Note, TaskAdd, TaskActivate, TaskDone, Open, Quit, ReleaseMouse>;

    Value value;

    template <typename Case>
    requires std::is_constructible_v<Value, Case> Command(Case c)
        : value(std::move(c)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] std::string_view verb() const;
    [[nodiscard]] bool isMutating() const;
    // The point the command acts at: the start of a drag, the centre of an inspected region.
    [[nodiscard]] std::optional<PixelPoint> point() const;

    template <typename Case>
    [[nodiscard]] const Case* as() const {
        return std::get_if<Case>(&value);
    }

    friend bool operator==(const Command&, const Command&) = default;
};

}  // namespace taluvar
