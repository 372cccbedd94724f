#pragma once

#include <vector>

#include "core/wire/Geometry.h"

namespace taluvar {

// The buddy's path to where the agent is about to act: a quadratic Bézier
// that bows upward on screen, travelled with cubic ease-in-out. A pure value;
// whether it is over is a question asked with a time.
struct Flight {
    // Where the figure is at one moment of the flight.
    struct Pose {
        Point point;
        double tilt = 0;  // degrees, positive clockwise
        double scale = 1;
        friend bool operator==(const Pose&, const Pose&) = default;
    };
    // One dot of the trail behind the figure.
    struct TrailSample {
        Point point;      // centre
        double size = 0;  // diameter in points
        double alpha = 0;
        friend bool operator==(const TrailSample&, const TrailSample&) = default;
    };

    Point start;
    Point control;
    Point end;
    double duration = 0;   // seconds
    double startTime = 0;  // media-clock seconds

    [[nodiscard]] static Flight plan(Point from, Point to, double at);

    [[nodiscard]] Pose pose(double at) const;
    // At most Theme::Buddy::trailSamples samples, newest first; empty once finished.
    [[nodiscard]] std::vector<TrailSample> trail(double at) const;
    [[nodiscard]] bool finished(double at) const { return at >= startTime + duration; }
    [[nodiscard]] double progress(double at) const;
    [[nodiscard]] Point point(double e) const;
    [[nodiscard]] Point tangent(double e) const;

    [[nodiscard]] static double easeInOutCubic(double x);

    friend bool operator==(const Flight&, const Flight&) = default;
};

}  // namespace taluvar
