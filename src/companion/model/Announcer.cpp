#include "companion/model/Announcer.h"

namespace taluvar {

void Announcer::announce(const std::string& text, bool high) {
    double now = m_clock.now();
    // Before the first announcement nothing holds a normal one back, whatever
    // the clock's origin.
    if (!high && m_last && !(now - *m_last > normalSpacingSeconds)) return;
    m_last = now;
    m_sink.announce(text, high ? Announcements::Priority::high : Announcements::Priority::medium);
}

}  // namespace taluvar
