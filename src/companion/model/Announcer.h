#pragma once

#include <optional>
#include <string>

#include "companion/model/Announcements.h"
#include "companion/model/MediaClock.h"

namespace taluvar {

// Posts the buddy's announcements and keeps routine ones from crowding each
// other: a normal announcement is dropped when anything was posted less than
// 1.5 s before; a high one always goes out (and holds back the next normal ones).
class Announcer {
  public:
    static constexpr double normalSpacingSeconds = 1.5;

    // Both must outlive the announcer.
    Announcer(const MediaClock& clock, Announcements& sink) : m_clock(clock), m_sink(sink) {}

    // Main thread only.
    void announce(const std::string& text, bool high);

    // When the last announcement went out; none before the first.
    [[nodiscard]] std::optional<double> last() const { return m_last; }

  private:
    const MediaClock& m_clock;
    Announcements& m_sink;
    std::optional<double> m_last;
};

}  // namespace taluvar
