#include "app/kit/MotionValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace taluvar {

namespace kit {

double progress(const Animation& animation, double seconds) {
    if (seconds <= 0) return 0;
    if (seconds >= settleSeconds(animation)) return 1;
    if (animation.curve == Animation::Curve::easeOut) {
        double u = 1 - seconds / animation.durationSeconds;
        return 1 - u * u * u;
    }
    double omega = 2 * std::numbers::pi / animation.responseSeconds;
    double zeta = animation.dampingFraction;
    if (zeta >= 1) return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * seconds) *
                   (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

double settleSeconds(const Animation& animation) {
    if (animation.curve == Animation::Curve::easeOut) return std::max(0.0, animation.durationSeconds);
    if (animation.responseSeconds <= 0) return 0;
    double omega = 2 * std::numbers::pi / animation.responseSeconds;
    double decay = std::min(1.0, std::max(animation.dampingFraction, 0.05)) * omega;
    return std::log(1000.0) / decay;
}

}  // namespace kit

MotionValue::MotionValue(double value, QWidget* target)
    : QObject(target), m_target(target), m_value(value), m_from(value), m_to(value) {
    m_run.setStartValue(0.0);
    m_run.setEasingCurve(QEasingCurve::Linear);
    QObject::connect(&m_run, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& seconds) { step(seconds.toDouble()); });
}

void MotionValue::jumpTo(double value) {
    m_run.stop();
    m_value = m_from = m_to = value;
    if (m_target) m_target->update();
}

void MotionValue::animateTo(double value, const Animation& animation) {
    if (value == m_to) return;
    double seconds = kit::settleSeconds(animation);
    if (seconds <= 0) {
        jumpTo(value);
        return;
    }
    m_run.stop();
    m_animation = animation;
    m_from = m_value;
    m_to = value;
    m_run.setEndValue(seconds);
    m_run.setDuration(static_cast<int>(std::ceil(seconds * 1000)));
    m_run.start();
}

void MotionValue::step(double seconds) {
    m_value = m_from + (m_to - m_from) * kit::progress(m_animation, seconds);
    if (m_target) m_target->update();
}

}  // namespace taluvar
