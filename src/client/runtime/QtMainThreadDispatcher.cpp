#include "client/runtime/QtMainThreadDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/system/Log.h"

namespace taluvar {

void QtMainThreadDispatcher::post(std::function<void()> work) {
    if (!work) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        Log::write(LogCategory::runtime, LogLevel::warning, "no application event loop; posted work dropped");
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace taluvar
