#pragma once

#include "app/state/StateField.h"

namespace taluvar {

// One report of the settings part: a value it wrote, or a form done with one.
// What the change then does is the settings table's answer, not the writer's.
struct SettingChange {
    enum class Kind {
        // Written by the program or as one step of a larger change: a row that
        // runs on commit waits for its commit.
        write,
        // The user's own edit of this one field (a keystroke, a generic set):
        // the row's effect runs, on a commit row too.
        edit,
        // The form is done with the field (a picked provider, Return, the
        // window closing): a brain restart runs now.
        commit,
    };
    StateField field;
    Kind kind = Kind::write;
    // The value written is not the one before; always true for a commit.
    bool differs = true;
};

}  // namespace taluvar
