#include "backends/sim/MemoryKeychain.h"

namespace taluvar::sim {

std::optional<std::string> MemoryKeychain::read(const std::string& account) {
    std::lock_guard lock(m_mutex);
    if (m_refusing) return std::nullopt;
    auto it = m_items.find(account);
    if (it == m_items.end()) return std::nullopt;
    return it->second;
}

bool MemoryKeychain::has(const std::string& account) {
    std::lock_guard lock(m_mutex);
    return !m_refusing && m_items.contains(account);
}

bool MemoryKeychain::save(const std::string& key, const std::string& account) {
    std::lock_guard lock(m_mutex);
    if (m_refusing) return false;
    m_items.insert_or_assign(account, key);
    return true;
}

bool MemoryKeychain::remove(const std::string& account) {
    std::lock_guard lock(m_mutex);
    return !m_refusing && m_items.erase(account) > 0;
}

void MemoryKeychain::setRefusing(bool refusing) {
    std::lock_guard lock(m_mutex);
    m_refusing = refusing;
}

size_t MemoryKeychain::count() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

}  // namespace taluvar::sim
