#pragma once

#include <memory>
#include <string>

#include "client/platform/KeychainStore.h"

namespace taluvar::linux_backend {

// API keys in the desktop's Secret Service (the login keyring), under a schema
// of our own: one item per application id and account, in the default collection.
[[nodiscard]] std::shared_ptr<KeychainStore> makeSecretServiceKeychain(
    std::string application = std::string(keychainService));

}  // namespace taluvar::linux_backend
