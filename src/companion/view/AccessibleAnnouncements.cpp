#include "companion/view/AccessibleAnnouncements.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace taluvar {

namespace {

// The object assistive technologies are told about, knowing its sink and its priority.
class StatusObject final : public QObject {
  public:
    StatusObject(const AccessibleAnnouncements& sink, Announcements::Priority priority)
        : sink(sink), priority(priority) {}
    const AccessibleAnnouncements& sink;
    const Announcements::Priority priority;
};

// Every sink's status objects, which the application lists among its
// children: an object no one can reach from the application is one a screen
// reader does not follow. Qt's accessibility factories are the process's own.
std::vector<StatusObject*>& statusObjects() {
    static std::vector<StatusObject*> objects;
    return objects;
}

// A status object: named by its sink's latest announcement of its priority.
// Screen readers wait for a status bar to finish speaking and interrupt
// themselves for an alert, as for polite and assertive live regions.
class StatusAccessible final : public QAccessibleObject {
  public:
    explicit StatusAccessible(StatusObject* status) : QAccessibleObject(status), m_status(*status) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return m_status.sink.text(m_status.priority);
        return {};
    }
    QAccessible::Role role() const override {
        return m_status.priority == Announcements::Priority::high ? QAccessible::AlertMessage
                                                                  : QAccessible::StatusBar;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }

  private:
    const StatusObject& m_status;
};

// The application with its windows and, after them, the status objects.
class ListingApplication final : public QAccessibleApplication {
  public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + static_cast<int>(statusObjects().size());
    }
    QAccessibleInterface* child(int index) const override {
        int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        auto i = static_cast<size_t>(index - windows);
        if (i >= statusObjects().size()) return nullptr;
        return QAccessible::queryAccessibleInterface(statusObjects()[i]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& objects = statusObjects();
        auto it = std::find(objects.begin(), objects.end(), child ? child->object() : nullptr);
        if (it == objects.end()) return QAccessibleApplication::indexOfChild(child);
        return QAccessibleApplication::childCount() + static_cast<int>(it - objects.begin());
    }
};

// Told apart by type: the status object declares no meta-object of its own.
QAccessibleInterface* statusFactory(const QString&, QObject* object) {
    if (auto* status = dynamic_cast<StatusObject*>(object)) return new StatusAccessible(status);
    if (object != nullptr && object == QCoreApplication::instance()) return new ListingApplication;
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(statusFactory);
        // An application already asked for has Qt's own interface: made afresh, it lists the status.
        if (QCoreApplication::instance() != nullptr) {
            QAccessibleInterface* app = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
            if (app != nullptr && dynamic_cast<ListingApplication*>(app) == nullptr)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        }
        return true;
    }();
    (void)installed;
}

}  // namespace

AccessibleAnnouncements::AccessibleAnnouncements()
    : m_polite(std::make_unique<StatusObject>(*this, Priority::medium)),
      m_assertive(std::make_unique<StatusObject>(*this, Priority::high)) {
    installFactory();
    for (QObject* status : {m_polite.get(), m_assertive.get()}) {
        status->setObjectName(QStringLiteral("Noravel"));
        statusObjects().push_back(static_cast<StatusObject*>(status));
        QAccessibleEvent created(status, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
}

AccessibleAnnouncements::~AccessibleAnnouncements() {
    for (QObject* status : {m_polite.get(), m_assertive.get()}) {
        QAccessibleEvent gone(status, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&gone);
        std::erase(statusObjects(), status);
    }
}

QObject* AccessibleAnnouncements::statusObject(Priority priority) const {
    return priority == Priority::high ? m_assertive.get() : m_polite.get();
}

const QString& AccessibleAnnouncements::text(Priority priority) const {
    return priority == Priority::high ? m_assertiveText : m_politeText;
}

void AccessibleAnnouncements::announce(const std::string& text, Priority priority) {
    m_text = QString::fromStdString(text);
    m_priority = priority;
    (priority == Priority::high ? m_assertiveText : m_politeText) = m_text;
    QAccessibleEvent event(statusObject(priority), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace taluvar
