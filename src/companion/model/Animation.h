#pragma once

namespace taluvar {

// How a view change is animated: a spring given by its response and damping
// fraction, or an ease-out curve over a fixed duration.
struct Animation {
    enum class Curve { spring, easeOut };

    Curve curve = Curve::easeOut;
    double responseSeconds = 0;  // spring only
    double dampingFraction = 0;  // spring only
    double blendDurationSeconds = 0;
    double durationSeconds = 0;  // ease-out only

    [[nodiscard]] static constexpr Animation spring(double response, double damping, double blend = 0) {
        return Animation{Curve::spring, response, damping, blend, 0};
    }
    [[nodiscard]] static constexpr Animation easeOut(double duration) {
        return Animation{Curve::easeOut, 0, 0, 0, duration};
    }

    friend constexpr bool operator==(const Animation&, const Animation&) = default;
};

}  // namespace taluvar
