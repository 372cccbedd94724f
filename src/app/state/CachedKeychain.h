#pragma once

#include <map>
#include <memory>
#include <string>

#include "client/platform/KeychainStore.h"

namespace taluvar {

// The keyring as the windows ask it: whether a key is stored is asked of the
// keyring once per account and then answered from what this application
// saved, removed and read since, so a repaint never waits on the keyring.
class CachedKeychain final : public KeychainStore {
  public:
    explicit CachedKeychain(std::shared_ptr<KeychainStore> store);

    [[nodiscard]] std::optional<std::string> read(const std::string& account) override;
    [[nodiscard]] bool has(const std::string& account) override;
    bool save(const std::string& key, const std::string& account) override;
    bool remove(const std::string& account) override;

  private:
    std::shared_ptr<KeychainStore> m_store;
    std::map<std::string, bool> m_has;
};

}  // namespace taluvar
