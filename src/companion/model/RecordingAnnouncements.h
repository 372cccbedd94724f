#pragma once

#include <string>
#include <vector>

#include "companion/model/Announcements.h"

namespace taluvar {

// Keeps every announcement instead of speaking it.
class RecordingAnnouncements final : public Announcements {
  public:
    struct Entry {
        std::string text;
        Priority priority;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void announce(const std::string& text, Priority priority) override {
        m_entries.push_back({text, priority});
    }

    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

  private:
    std::vector<Entry> m_entries;
};

}  // namespace taluvar
