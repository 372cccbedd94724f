#pragma once

#include "app/kit/StepGlyph.h"
#include "app/state/TaskRecord.h"

namespace taluvar {

// The glyph a step of a task draws for its status.
[[nodiscard]] constexpr StepGlyph::Status glyphStatus(Step::Status status) {
    switch (status) {
        case Step::Status::done:
            return StepGlyph::Status::done;
        case Step::Status::active:
            return StepGlyph::Status::active;
        case Step::Status::waiting:
            return StepGlyph::Status::waiting;
        case Step::Status::todo:
            return StepGlyph::Status::todo;
        case Step::Status::failed:
            break;
    }
    return StepGlyph::Status::failed;
}

}  // namespace taluvar
