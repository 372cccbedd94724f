#include "client/session/CrashRelease.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>

namespace taluvar {

namespace {

// Exit handlers take no arguments; this is the one installed release they reach.
std::atomic<CrashRelease*> installedRelease{nullptr};
std::atomic<bool> exitHandlersRegistered{false};

}  // namespace

CrashRelease::CrashRelease(std::shared_ptr<InputInjector> injector, std::shared_ptr<KeyboardLayout> layout,
                           SignalReleaser::PointerSource pointer)
    : m_releaser({}, std::move(injector), std::move(layout), std::move(pointer)) {}

CrashRelease::~CrashRelease() {
    CrashRelease* self = this;
    installedRelease.compare_exchange_strong(self, nullptr);
}

bool CrashRelease::install() {
    std::lock_guard lock(m_lock);
    if (m_installed) return true;
    if (!m_releaser.install()) return false;
    m_installed = true;
    installedRelease.store(this);
    if (!exitHandlersRegistered.exchange(true)) {
        std::atexit(&CrashRelease::atExit);
        // Runs from the application object's destructor, while its display connections still work.
        qAddPostRoutine(&CrashRelease::atExit);
    }
    return true;
}

bool CrashRelease::installed() const {
    std::lock_guard lock(m_lock);
    return m_installed;
}

void CrashRelease::track(const void* owner, std::vector<std::shared_ptr<HeldInputBoard>> boards) {
    std::lock_guard lock(m_lock);
    m_owner = owner;
    m_releaser.setBoards(std::move(boards));
}

void CrashRelease::forget(const void* owner) {
    std::lock_guard lock(m_lock);
    if (m_owner != owner) return;
    m_owner = nullptr;
    m_releaser.setBoards({});
}

const void* CrashRelease::current() const {
    std::lock_guard lock(m_lock);
    return m_owner;
}

size_t CrashRelease::releaseNow() {
    return m_releaser.releaseHeld();
}

void CrashRelease::atExit() {
    if (CrashRelease* release = installedRelease.load()) (void)release->releaseNow();
}

}  // namespace taluvar
