#pragma once

#include "companion/model/Animation.h"

namespace taluvar {

// How far an animation has come after `elapsed` seconds: a spring's step
// response (which may overshoot 1 a little), or the ease-out curve.
struct AnimationCurve {
    [[nodiscard]] static double progress(const Animation& animation, double elapsed);
    // Whether the animation has come to rest.
    [[nodiscard]] static bool finished(const Animation& animation, double elapsed);
};

}  // namespace taluvar
