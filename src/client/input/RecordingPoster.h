#pragma once

#include <utility>
#include <vector>

#include "client/input/EventPoster.h"

namespace taluvar {

// Posts nothing; remembers every event it was given, in order.
class RecordingPoster final : public EventPoster {
  public:
    void post(const OSEvent& event, const PostTarget& target) override { m_log.emplace_back(event, target); }
    void clear() { m_log.clear(); }
    [[nodiscard]] const std::vector<std::pair<OSEvent, PostTarget>>& log() const { return m_log; }

  private:
    std::vector<std::pair<OSEvent, PostTarget>> m_log;
};

}  // namespace taluvar
