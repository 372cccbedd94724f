#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace taluvar::test {

// The one Qt application of a test program, made on first use.
inline QCoreApplication& qtApplication() {
    static int argc = 1;
    static char name[] = "taluvar_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) static QCoreApplication instance(argc, argv);
    return *QCoreApplication::instance();
}

// Runs the event loop until the condition holds; false when it never does in time.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs the event loop for a while, so that every notification already on its way arrives.
inline void settle(int forMs) {
    (void)waitUntil([] { return false; }, forMs);
}

}  // namespace taluvar::test
