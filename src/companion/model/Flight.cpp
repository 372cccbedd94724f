#include "companion/model/Flight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "companion/model/Theme.h"

namespace taluvar {

Flight Flight::plan(Point from, Point to, double at) {
    double dx = to.x - from.x, dy = to.y - from.y;
    double d = std::max(std::sqrt(dx * dx + dy * dy), 0.001);
    // The normal that points up on screen, or left for a vertical flight.
    Point n{-dy / d, dx / d};
    if (n.y > 0 || (n.y == 0 && n.x > 0)) n = Point{-n.x, -n.y};
    double h = Theme::Buddy::arcLift(d);
    Point control{(from.x + to.x) / 2 + h * n.x, (from.y + to.y) / 2 + h * n.y};
    return Flight{from, control, to, Theme::Buddy::flightDuration(d), at};
}

double Flight::progress(double at) const {
    return std::clamp((at - startTime) / duration, 0.0, 1.0);
}

Point Flight::point(double e) const {
    double a = (1 - e) * (1 - e), b = 2 * e * (1 - e), c = e * e;
    return Point{a * start.x + b * control.x + c * end.x, a * start.y + b * control.y + c * end.y};
}

Point Flight::tangent(double e) const {
    return Point{2 * (1 - e) * (control.x - start.x) + 2 * e * (end.x - control.x),
                 2 * (1 - e) * (control.y - start.y) + 2 * e * (end.y - control.y)};
}

double Flight::easeInOutCubic(double x) {
    if (x < 0.5) return 4 * x * x * x;
    double f = 2 - 2 * x;
    return 1 - f * f * f / 2;
}

Flight::Pose Flight::pose(double at) const {
    double p = progress(at);
    double e = easeInOutCubic(p);
    Point t = tangent(e);
    // The figure's tip points up-left, so a heading of -135 degrees is upright.
    double heading = std::atan2(t.y, t.x) * 180 / std::numbers::pi + 135;
    while (heading > 180) heading -= 360;
    while (heading < -180) heading += 360;
    double s = std::sin(std::numbers::pi * p);
    double tilt = std::clamp(s * heading, -Theme::Buddy::maxTilt, Theme::Buddy::maxTilt);
    return Pose{point(e), tilt, 1 + 0.12 * s};
}

std::vector<Flight::TrailSample> Flight::trail(double at) const {
    std::vector<TrailSample> samples;
    if (finished(at)) return samples;
    constexpr int count = Theme::Buddy::trailSamples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        double t = at - (i + 1) * Theme::Buddy::trailStep;
        if (!(t > startTime)) break;
        double share = static_cast<double>(i) / (count - 1);
        samples.push_back({point(easeInOutCubic(progress(t))), 7 - 6 * share, 0.45 * (1 - share)});
    }
    return samples;
}

}  // namespace taluvar
