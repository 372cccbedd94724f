#include "app/shell/SharedInputMonitor.h"

#include <vector>

namespace taluvar {

class SharedInputMonitor::Listener final : public InputMonitor {
  public:
    Listener(std::shared_ptr<SharedInputMonitor> shared, uint64_t id)
        : m_shared(std::move(shared)), m_id(id) {}
    ~Listener() override { stop(); }

    PlatformStatus start(std::function<void(const MonitoredEvent&)> onEvent) override {
        return m_shared->add(m_id, std::move(onEvent));
    }
    bool setOnEventNow(std::function<void(const MonitoredEvent&)> onEvent) override {
        return m_shared->setNow(m_id, std::move(onEvent));
    }
    void reenable() override { m_shared->m_monitor->reenable(); }
    void stop() override {
        (void)m_shared->setNow(m_id, {});
        m_shared->remove(m_id);
    }

  private:
    std::shared_ptr<SharedInputMonitor> m_shared;
    uint64_t m_id;
};

std::shared_ptr<SharedInputMonitor> SharedInputMonitor::over(std::shared_ptr<InputMonitor> monitor) {
    return std::shared_ptr<SharedInputMonitor>(new SharedInputMonitor(std::move(monitor)));
}

SharedInputMonitor::~SharedInputMonitor() {
    if (m_nowInstalled) (void)m_monitor->setOnEventNow({});
}

std::shared_ptr<InputMonitor> SharedInputMonitor::listener() {
    return std::make_shared<Listener>(shared_from_this(), m_nextID++);
}

PlatformStatus SharedInputMonitor::add(uint64_t id, std::function<void(const MonitoredEvent&)> onEvent) {
    if (m_listeners.empty()) {
        std::weak_ptr<SharedInputMonitor> weak = weak_from_this();
        PlatformStatus started = m_monitor->start([weak](const MonitoredEvent& event) {
            if (auto self = weak.lock()) self->deliver(event);
        });
        if (!started.ok()) return started;
    }
    m_listeners[id] = std::move(onEvent);
    return {};
}

void SharedInputMonitor::remove(uint64_t id) {
    if (m_listeners.erase(id) == 0) return;
    if (m_listeners.empty()) m_monitor->stop();
}

bool SharedInputMonitor::setNow(uint64_t id, std::function<void(const MonitoredEvent&)> onEvent) {
    std::unique_lock lock(m_nowLock);
    if (onEvent) {
        m_now[id] = std::move(onEvent);
    } else {
        m_now.erase(id);
    }
    if (m_nowInstalled || !m_now.count(id)) return m_nowInstalled;
    lock.unlock();
    // Cleared by the destructor, which waits for a call in progress.
    const bool installed = m_monitor->setOnEventNow([this](const MonitoredEvent& event) {
        std::lock_guard now(m_nowLock);
        for (const auto& [listener, onNow] : m_now) onNow(event);
    });
    lock.lock();
    m_nowInstalled = installed;
    if (!installed) m_now.clear();
    return installed;
}

void SharedInputMonitor::deliver(const MonitoredEvent& event) {
    // A listener may stop itself, or another, while it handles the event.
    std::vector<uint64_t> ids;
    for (const auto& [id, listener] : m_listeners) ids.push_back(id);
    for (uint64_t id : ids) {
        auto it = m_listeners.find(id);
        if (it == m_listeners.end()) continue;
        auto onEvent = it->second;
        onEvent(event);
    }
}

}  // namespace taluvar
