#include "backends/sim/ManualDispatcher.h"

namespace taluvar::sim {

void ManualDispatcher::post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(m_mutex);
    m_work.push_back(std::move(work));
}

size_t ManualDispatcher::runPending() {
    size_t ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_work.empty()) return ran;
            next = std::move(m_work.front());
            m_work.pop_front();
        }
        next();
        ++ran;
    }
}

size_t ManualDispatcher::pendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_work.size();
}

}  // namespace taluvar::sim
