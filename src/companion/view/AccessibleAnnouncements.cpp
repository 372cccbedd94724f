#include "companion/view/AccessibleAnnouncements.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>

namespace taluvar {

namespace {

// The object assistive technologies are told about, knowing its sink.
class StatusObject final : public QObject {
  public:
    explicit StatusObject(const AccessibleAnnouncements& sink) : sink(sink) {}
    const AccessibleAnnouncements& sink;
};

// The status object: named by the latest announcement, a child of the application.
class StatusAccessible final : public QAccessibleObject {
  public:
    StatusAccessible(QObject* status, const AccessibleAnnouncements& sink)
        : QAccessibleObject(status), m_sink(sink) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return m_sink.text();
        // Screen readers take a high-priority announcement as one to interrupt for.
        if (t == QAccessible::Description)
            return m_sink.priority() == Announcements::Priority::high ? QStringLiteral("assertive")
                                                                      : QStringLiteral("polite");
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }

  private:
    const AccessibleAnnouncements& m_sink;
};

// Told apart by type: the status object declares no meta-object of its own.
QAccessibleInterface* statusFactory(const QString&, QObject* object) {
    if (auto* status = dynamic_cast<StatusObject*>(object)) return new StatusAccessible(status, status->sink);
    return nullptr;
}

}  // namespace

AccessibleAnnouncements::AccessibleAnnouncements() : m_status(std::make_unique<StatusObject>(*this)) {
    static const bool installed = [] {
        QAccessible::installFactory(statusFactory);
        return true;
    }();
    (void)installed;
    m_status->setObjectName(QStringLiteral("Noravel"));
}

AccessibleAnnouncements::~AccessibleAnnouncements() = default;

void AccessibleAnnouncements::announce(const std::string& text, Priority priority) {
    m_text = QString::fromStdString(text);
    m_priority = priority;
    QAccessibleEvent event(m_status.get(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace taluvar
