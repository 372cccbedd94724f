#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "companion/model/Animation.h"

namespace taluvar {

namespace kit {
// How far an animation from 0 to 1 has come after `seconds`; 1 once it settled.
[[nodiscard]] double progress(const Animation& animation, double seconds);
// When a spring is within a thousandth of its target, or an ease-out ends.
[[nodiscard]] double settleSeconds(const Animation& animation);
}  // namespace kit

// One number a control draws with, eased toward a new value by a theme
// animation; every step repaints the control.
class MotionValue : public QObject {
    Q_OBJECT

  public:
    MotionValue(double value, QWidget* target);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] double target() const { return m_to; }
    [[nodiscard]] bool running() const { return m_run.state() == QAbstractAnimation::Running; }

    // Moves to `value` at once, stopping any animation.
    void jumpTo(double value);
    // Starts from where it is now; the same target again changes nothing.
    void animateTo(double value, const Animation& animation);

  private:
    void step(double seconds);

    QPointer<QWidget> m_target;
    QVariantAnimation m_run;
    Animation m_animation;
    double m_value;
    double m_from;
    double m_to;
};

}  // namespace taluvar
