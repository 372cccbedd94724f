#include "client/input/PostedEvents.h"

#include <algorithm>

#include "core/wire/SessionClock.h"

namespace taluvar {

PostedEvents::PostedEvents() : PostedEvents(SessionClock::systemUptimeNanos) {}

PostedEvents::PostedEvents(UptimeSource uptime, std::chrono::milliseconds lifetime)
    : m_uptime(std::move(uptime)),
      m_lifetimeNanos(static_cast<uint64_t>(std::chrono::nanoseconds(lifetime).count())) {}

void PostedEvents::dropExpired(uint64_t now) {
    while (!m_entries.empty() && now - m_entries.front().atNanos > m_lifetimeNanos) m_entries.pop_front();
}

void PostedEvents::note(const Event& posted) {
    std::lock_guard lock(m_lock);
    // Taken under the lock, so entries stay in time order.
    const uint64_t now = m_uptime();
    dropExpired(now);
    if (m_entries.size() == capacity) m_entries.pop_front();
    m_entries.push_back({posted, now});
}

bool PostedEvents::consume(const Event& seen) {
    std::lock_guard lock(m_lock);
    dropExpired(m_uptime());
    auto axis = [](const std::optional<int32_t>& s, const std::optional<int32_t>& p) { return !s || s == p; };
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.event.kind == seen.kind && e.event.code == seen.code && axis(seen.x, e.event.x) &&
               axis(seen.y, e.event.y);
    });
    if (it == m_entries.end()) return false;
    m_entries.erase(it);
    return true;
}

size_t PostedEvents::pending() const {
    std::lock_guard lock(m_lock);
    const uint64_t now = m_uptime();
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return now - e.atNanos <= m_lifetimeNanos;
    }));
}

}  // namespace taluvar
