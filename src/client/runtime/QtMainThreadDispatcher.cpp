#include "client/runtime/QtMainThreadDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>

namespace taluvar {

void QtMainThreadDispatcher::post(std::function<void()> work) {
    if (!work) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        std::fprintf(stderr, "Noravel: no application event loop; posted work dropped\n");
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace taluvar
