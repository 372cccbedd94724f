#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace taluvar {

// The application id the user's secrets are kept under.
inline constexpr std::string_view keychainService = "com.quorvel.noravel";

// The user's API keys, one item per account (the environment variable the
// brain reads the key from). Never throws and never says why a call failed:
// a failure is an absent value or false. Main thread; each call waits for the
// store's answer.
class KeychainStore {
  public:
    virtual ~KeychainStore() = default;
    // The stored key; none when there is none, access is refused or the bytes are not UTF-8.
    [[nodiscard]] virtual std::optional<std::string> read(const std::string& account) = 0;
    // Whether an item exists, without fetching the key itself.
    [[nodiscard]] virtual bool has(const std::string& account) = 0;
    // Stores the text as given (neither trimmed nor checked), replacing an existing item.
    virtual bool save(const std::string& key, const std::string& account) = 0;
    // True when an item was deleted.
    virtual bool remove(const std::string& account) = 0;
};

}  // namespace taluvar
