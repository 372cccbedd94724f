#include "core/safety/InputArbiter.h"

#include <algorithm>
#include <limits>

namespace taluvar {

InputArbiter::Decision InputArbiter::observe(const ObservedInput& input, bool agentBusy) {
    using Kind = ObservedInput::Kind;
    if (input.isOurs()) return Decision::ignore;
    m_lastUserInput = input.time;

    // Esc is counted whether or not the agent is busy.
    if (input.kind == Kind::keyDown && input.keyCode == escapeKeyCode) {
        if (m_killSwitch.onEscape(input.time)) return Decision::killAll;
        return agentBusy ? Decision::interrupt : Decision::ignore;
    }
    if (!agentBusy) return Decision::ignore;

    switch (input.kind) {
        case Kind::keyDown:
        case Kind::flagsChanged:
        case Kind::mouseDown:
        case Kind::mouseDrag:
        case Kind::scroll:
            return Decision::interrupt;
        case Kind::keyUp:
        case Kind::mouseUp:
            return Decision::ignore;
        case Kind::mouseMove:
            break;
    }
    // One slow movement is a nudge; a quick run of them is the user taking the pointer back.
    std::erase_if(m_moves, [&](double m) { return !(input.time - m <= m_moveWindow); });
    m_moves.push_back(input.time);
    return static_cast<int64_t>(m_moves.size()) >= m_moveThreshold ? Decision::interrupt : Decision::ignore;
}

double InputArbiter::idleFor(double now) const {
    if (!m_lastUserInput) return std::numeric_limits<double>::infinity();
    return now - *m_lastUserInput;
}

}  // namespace taluvar
