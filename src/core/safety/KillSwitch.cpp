#include "core/safety/KillSwitch.h"

namespace taluvar {

bool KillSwitch::onEscape(double t) {
    if (m_lastEscape) {
        const double gap = t - *m_lastEscape;
        if (gap >= 0 && gap <= m_window) {
            trigger("Esc pressed twice");
            // A third press starts a new pair instead of firing again.
            m_lastEscape.reset();
            return true;
        }
    }
    m_lastEscape = t;
    return false;
}

void KillSwitch::trigger(std::string reason) {
    if (!m_reason) m_reason = std::move(reason);
}

void KillSwitch::reset() {
    m_lastEscape.reset();
    m_reason.reset();
}

}  // namespace taluvar
