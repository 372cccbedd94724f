#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "client/platform/KeychainStore.h"

namespace taluvar::sim {

// Secrets kept in memory for the life of the object, nothing written anywhere.
class MemoryKeychain final : public KeychainStore {
  public:
    std::optional<std::string> read(const std::string& account) override;
    bool has(const std::string& account) override;
    bool save(const std::string& key, const std::string& account) override;
    bool remove(const std::string& account) override;

    // Makes every later call fail as a refused store would, until cleared.
    void setRefusing(bool refusing);
    [[nodiscard]] size_t count() const;

  private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_items;
    bool m_refusing = false;
};

}  // namespace taluvar::sim
