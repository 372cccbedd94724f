#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "companion/model/Announcements.h"

namespace taluvar {

// The buddy's announcements as the desktop's assistive technologies hear
// them: two accessible status objects among the application's children, a
// status bar for the medium priority and an alert for the high one, each
// named by the latest announcement of its priority and reporting each new
// one as a change of name. Main thread only.
class AccessibleAnnouncements final : public Announcements {
  public:
    AccessibleAnnouncements();
    ~AccessibleAnnouncements() override;
    AccessibleAnnouncements(const AccessibleAnnouncements&) = delete;
    AccessibleAnnouncements& operator=(const AccessibleAnnouncements&) = delete;

    void announce(const std::string& text, Priority priority) override;

    // The status object assistive technologies are told about for a priority.
    [[nodiscard]] QObject* statusObject(Priority priority = Priority::medium) const;
    // The latest announcement, and the latest of one priority.
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const QString& text(Priority priority) const;
    [[nodiscard]] Priority priority() const { return m_priority; }

  private:
    std::unique_ptr<QObject> m_polite;
    std::unique_ptr<QObject> m_assertive;
    QString m_text;
    QString m_politeText;
    QString m_assertiveText;
    Priority m_priority = Priority::medium;
};

}  // namespace taluvar
