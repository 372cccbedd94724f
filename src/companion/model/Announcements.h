#pragma once

#include <string>

namespace taluvar {

// Where the buddy's accessibility announcements go: on the desktop an
// accessible status object that screen readers follow; in tests a recorder.
class Announcements {
  public:
    // The platform's announcement priorities.
    enum class Priority { medium = 50, high = 90 };

    virtual ~Announcements() = default;
    // Main thread only. The text is already in the interface language.
    virtual void announce(const std::string& text, Priority priority) = 0;
};

}  // namespace taluvar
