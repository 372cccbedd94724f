#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "companion/model/Announcements.h"

namespace taluvar {

// The buddy's announcements as the desktop's assistive technologies hear
// them: one accessible status object of the application whose name is the
// latest announcement and which reports each new one as a change of name.
// Main thread only.
class AccessibleAnnouncements final : public Announcements {
  public:
    AccessibleAnnouncements();
    ~AccessibleAnnouncements() override;
    AccessibleAnnouncements(const AccessibleAnnouncements&) = delete;
    AccessibleAnnouncements& operator=(const AccessibleAnnouncements&) = delete;

    void announce(const std::string& text, Priority priority) override;

    // The status object assistive technologies are told about.
    [[nodiscard]] QObject* statusObject() const { return m_status.get(); }
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] Priority priority() const { return m_priority; }

  private:
    std::unique_ptr<QObject> m_status;
    QString m_text;
    Priority m_priority = Priority::medium;
};

}  // namespace taluvar
