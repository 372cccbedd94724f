// The frame step: the overlay calls it 60 times a second.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "companion/model/BuddyModel.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {

constexpr double firstStepSeconds = 1.0 / 60;
constexpr double longestStepSeconds = 0.05;
constexpr double micRiseSeconds = 0.04;
constexpr double micFallSeconds = 0.18;
constexpr double micSmallestChange = 0.002;
constexpr double pillMargin = 48;
constexpr double springStiffness = 120;
// 2 × √120 × 0.72: a damping ratio of 0.72.
constexpr double springDamping = 15.774409656148784;
constexpr double breathDelaySeconds = 2;
constexpr double shakeSeconds = 0.4;
constexpr double shakeAmplitude = 6;
constexpr double shakeCycles = 3;
constexpr double rippleSeconds = 0.6;
constexpr double burstSeconds = 0.7;
// Closer than these the figure shows no movement: it is at rest on its target.
constexpr double restDistance = 0.01;
constexpr double restSpeed = 0.01;

bool holdsStill(BuddyState state) {
    return state == BuddyState::working || state == BuddyState::waiting || state == BuddyState::paused;
}

}  // namespace

bool BuddyModel::follows(Point pointer) const {
    if (!m_followPointer || holdsStill(m_state)) return false;
    return !(m_pillRect && m_pillRect->insetBy(-pillMargin, -pillMargin).contains(pointer));
}

void BuddyModel::stepPointerFollow(Pose& pose, Point pointer, double dt) {
    if (!follows(pointer)) return;
    Point target{pointer.x + Theme::Buddy::restOffset.width, pointer.y + Theme::Buddy::restOffset.height};
    m_velocity.x += ((target.x - pose.tip.x) * springStiffness - m_velocity.x * springDamping) * dt;
    m_velocity.y += ((target.y - pose.tip.y) * springStiffness - m_velocity.y * springDamping) * dt;
    pose.tip.x += m_velocity.x * dt;
    pose.tip.y += m_velocity.y * dt;
    pose.trail.clear();
}

void BuddyModel::advance(Point pointer, double now) {
    checkThread();
    // What the step itself writes wakes nothing: it is running.
    struct Advancing {
        bool& flag;
        explicit Advancing(bool& f) : flag(f) { flag = true; }
        ~Advancing() { flag = false; }
        Advancing(const Advancing&) = delete;
        Advancing& operator=(const Advancing&) = delete;
    } advancing(m_advancing);
    double dt = m_lastAdvance ? std::min(now - *m_lastAdvance, longestStepSeconds) : firstStepSeconds;
    m_lastAdvance = now;

    Pose work = m_pose;
    work.time = now;

    double tau = m_micLevel < m_rawLevel ? micRiseSeconds : micFallSeconds;
    double k = std::exp(-dt / tau);
    double level = m_micLevel + (1 - k) * (m_rawLevel - m_micLevel);
    if (std::abs(level - m_micLevel) > micSmallestChange) {
        notify(Field::micLevel);
        m_micLevel = level;
    }

    if (!m_flight) {
        stepPointerFollow(work, pointer, dt);
    } else {
        Flight::Pose at = m_flight->pose(now);
        work.tip = at.point;
        work.tilt = at.tilt;
        work.scale = at.scale;
        std::vector<Flight::TrailSample> samples = m_flight->trail(now);
        work.trail.clear();
        for (size_t i = 0; i < samples.size(); ++i)
            work.trail.push_back({static_cast<int>(i), samples[i].point, samples[i].size, samples[i].alpha});
        if (m_flight->finished(now)) {
            Point end = m_flight->end;
            m_flight.reset();
            work.trail.clear();
            work.tilt = 0;
            work.scale = 1;
            notify(Field::ripple);
            m_ripple = Ripple{end, m_clock.now()};
        }
    }

    // Taken out before any runs, so each runs once; ones they add wait for a later step.
    auto isDue = [now](const Landing& entry) { return entry.due <= now; };
    if (std::any_of(m_landing.begin(), m_landing.end(), isDue)) {
        std::vector<std::function<void()>> due;
        std::vector<Landing> kept;
        for (Landing& entry : m_landing) {
            if (isDue(entry))
                due.push_back(std::move(entry.completion));
            else
                kept.push_back(std::move(entry));
        }
        m_landing = std::move(kept);
        for (auto& completion : due) completion();
    }

    bool reduceMotion = Theme::Motion::reduce(m_options);
    work.breath = 0;
    if (!reduceMotion && !m_flight) {
        double d = now - m_lastStateChange;
        if (d > breathDelaySeconds)
            work.breath =
                (1 - std::cos(2 * std::numbers::pi * (d - breathDelaySeconds) / Theme::Buddy::breathPeriod)) /
                2;
    }
    work.shake = 0;
    if (m_errorStart && !reduceMotion && now - *m_errorStart < shakeSeconds) {
        double p = (now - *m_errorStart) / shakeSeconds;
        work.shake = (1 - p) * shakeAmplitude * std::sin(2 * shakeCycles * std::numbers::pi * p);
    }

    if (m_stateReset && *m_stateReset < now) {
        m_stateReset.reset();
        set(BuddyState::idle, std::string());
    }

    if (m_bubble && m_bubble->expired(now)) {
        notify(Field::bubble);
        m_bubble.reset();
    }

    if (m_confirm && m_confirm->remaining(now) <= 0) answerConfirm(false);

    if (std::any_of(m_ink.begin(), m_ink.end(), [now](const Ink& mark) { return mark.until < now; })) {
        notify(Field::ink);
        std::erase_if(m_ink, [now](const Ink& mark) { return mark.until < now; });
    }

    if (m_ripple && now - m_ripple->time > rippleSeconds) {
        notify(Field::ripple);
        m_ripple.reset();
    }
    if (m_burstStart && now - *m_burstStart > burstSeconds) {
        notify(Field::burstStart);
        m_burstStart.reset();
    }

    notify(Field::pose);
    m_pose = std::move(work);
}

void BuddyModel::resume(double now) {
    m_lastAdvance = now - firstStepSeconds;
}

std::optional<double> BuddyModel::restsUntil(Point pointer, double now, double breathSteps) const {
    // Moving, or drawn from the time itself.
    if (m_flight || m_confirm || m_ripple || m_burstStart) return std::nullopt;
    if (m_state == BuddyState::listening || m_state == BuddyState::thinking) return std::nullopt;
    if (std::abs(m_rawLevel - m_micLevel) > micSmallestChange) return std::nullopt;
    bool reduceMotion = Theme::Motion::reduce(m_options);
    if (m_errorStart && !reduceMotion && now - *m_errorStart < shakeSeconds) return std::nullopt;
    if (follows(pointer)) {
        Point target{pointer.x + Theme::Buddy::restOffset.width, pointer.y + Theme::Buddy::restOffset.height};
        if (std::hypot(target.x - m_pose.tip.x, target.y - m_pose.tip.y) > restDistance ||
            std::hypot(m_velocity.x, m_velocity.y) > restSpeed)
            return std::nullopt;
    }

    double until = std::numeric_limits<double>::infinity();
    if (m_bubble) {
        // A transcript's caret blinks; a say bubble types, then holds, then fades.
        if (m_bubble->style == Bubble::Style::transcript || m_bubble->opacity(now) < 1) return std::nullopt;
        if (m_bubble->visible(now) < m_bubble->visible(m_bubble->holdEnd())) return std::nullopt;
        until = std::min(until, m_bubble->holdEnd());
    }
    for (const Ink& mark : m_ink) until = std::min(until, mark.until);
    for (const Landing& entry : m_landing) until = std::min(until, entry.due);
    if (m_stateReset) until = std::min(until, *m_stateReset);

    if (!reduceMotion && breathSteps > 0) {
        // The next crossing of a level boundary (k + 1/2) / steps of the breath's cosine.
        double from = std::max(now - m_lastStateChange, breathDelaySeconds);
        double period = Theme::Buddy::breathPeriod;
        double angle = 2 * std::numbers::pi * std::fmod(from - breathDelaySeconds, period) / period;
        double next = std::numeric_limits<double>::infinity();
        for (int k = 0; k < static_cast<int>(breathSteps); ++k) {
            double level = (k + 0.5) / breathSteps;
            double rising = std::acos(1 - 2 * level);
            for (double a : {rising, 2 * std::numbers::pi - rising, rising + 2 * std::numbers::pi})
                if (a > angle) next = std::min(next, a);
        }
        until = std::min(until, m_lastStateChange + from + (next - angle) / (2 * std::numbers::pi) * period);
    }
    return until;
}

}  // namespace taluvar
