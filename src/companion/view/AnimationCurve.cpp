#include "companion/view/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace taluvar {

namespace {

// The ease-out cubic Bézier with control points (0, 0) and (0.58, 1) at time fraction x.
double easeOut(double x) {
    x = std::clamp(x, 0.0, 1.0);
    // Find the curve parameter whose x is the time fraction, then its y.
    auto bx = [](double s) { return 3 * (1 - s) * s * s * 0.58 + s * s * s; };
    auto by = [](double s) { return 3 * (1 - s) * s * s + s * s * s; };
    double lo = 0, hi = 1, s = x;
    for (int i = 0; i < 30; ++i) {
        s = (lo + hi) / 2;
        if (bx(s) < x)
            lo = s;
        else
            hi = s;
    }
    return by(s);
}

// Settled once the spring's envelope is below a thousandth.
double settleSeconds(const Animation& a) {
    double omega = 2 * std::numbers::pi / a.responseSeconds;
    return std::log(1000.0) / (std::max(a.dampingFraction, 0.05) * omega);
}

}  // namespace

double AnimationCurve::progress(const Animation& a, double elapsed) {
    if (elapsed <= 0) return 0;
    if (a.curve == Animation::Curve::easeOut) {
        return a.durationSeconds > 0 ? easeOut(elapsed / a.durationSeconds) : 1;
    }
    if (!(a.responseSeconds > 0)) return 1;
    double omega = 2 * std::numbers::pi / a.responseSeconds;
    double zeta = std::clamp(a.dampingFraction, 0.0, 1.0);
    if (zeta >= 1) return 1 - std::exp(-omega * elapsed) * (1 + omega * elapsed);
    double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * elapsed) *
                   (std::cos(damped * elapsed) + zeta * omega / damped * std::sin(damped * elapsed));
}

bool AnimationCurve::finished(const Animation& a, double elapsed) {
    if (a.curve == Animation::Curve::easeOut) return elapsed >= a.durationSeconds;
    if (!(a.responseSeconds > 0)) return true;
    return elapsed >= settleSeconds(a);
}

}  // namespace taluvar
