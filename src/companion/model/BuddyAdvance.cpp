// The frame step: the overlay calls it 60 times a second.
#include <algorithm>
#include <cmath>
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

bool holdsStill(BuddyState state) {
    return state == BuddyState::working || state == BuddyState::waiting || state == BuddyState::paused;
}

}  // namespace

void BuddyModel::stepPointerFollow(Pose& pose, Point pointer, double dt) {
    if (!m_followPointer || holdsStill(m_state)) return;
    if (m_pillRect && m_pillRect->insetBy(-pillMargin, -pillMargin).contains(pointer)) return;
    Point target{pointer.x + Theme::Buddy::restOffset.width, pointer.y + Theme::Buddy::restOffset.height};
    m_velocity.x += ((target.x - pose.tip.x) * springStiffness - m_velocity.x * springDamping) * dt;
    m_velocity.y += ((target.y - pose.tip.y) * springStiffness - m_velocity.y * springDamping) * dt;
    pose.tip.x += m_velocity.x * dt;
    pose.tip.y += m_velocity.y * dt;
    pose.trail.clear();
}

void BuddyModel::advance(Point pointer, double now) {
    checkThread();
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

}  // namespace taluvar
