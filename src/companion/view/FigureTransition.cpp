#include "companion/view/FigureTransition.h"

#include <algorithm>

namespace taluvar {

double FigureTransition::easeInOut(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
}

void FigureTransition::update(BuddyState state, double now) {
    if (state == m_to) return;
    Blend b = blend(now);
    m_from = b.progress < 0.5 ? b.from : b.to;
    m_to = state;
    m_start = now;
}

FigureTransition::Blend FigureTransition::blend(double now) const {
    if (m_from == m_to) return {m_to, m_to, 1};
    // A hair of tolerance, so the fade ends at exactly 0.18 s in spite of rounding.
    double t = (now - m_start) / seconds;
    if (t >= 1 - 1e-9) return {m_to, m_to, 1};
    return {m_from, m_to, easeInOut(t)};
}

}  // namespace taluvar
