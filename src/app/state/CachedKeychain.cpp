#include "app/state/CachedKeychain.h"

namespace taluvar {

CachedKeychain::CachedKeychain(std::shared_ptr<KeychainStore> store) : m_store(std::move(store)) {}

std::optional<std::string> CachedKeychain::read(const std::string& account) {
    std::optional<std::string> key = m_store->read(account);
    // An item removed elsewhere shows here first.
    m_has[account] = key.has_value();
    return key;
}

bool CachedKeychain::has(const std::string& account) {
    if (auto known = m_has.find(account); known != m_has.end()) return known->second;
    return m_has[account] = m_store->has(account);
}

bool CachedKeychain::save(const std::string& key, const std::string& account) {
    const bool saved = m_store->save(key, account);
    // A failed save may have left the old item or none: ask again next time.
    if (saved) {
        m_has[account] = true;
    } else {
        m_has.erase(account);
    }
    return saved;
}

bool CachedKeychain::remove(const std::string& account) {
    const bool removed = m_store->remove(account);
    if (removed) {
        m_has[account] = false;
    } else {
        m_has.erase(account);
    }
    return removed;
}

}  // namespace taluvar
