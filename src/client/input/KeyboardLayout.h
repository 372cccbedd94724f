#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "client/platform/KeyboardLayoutSource.h"

namespace taluvar {

// Maps a one-character key name to the key that types it, unshifted, in the
// user's current layout; other names, and characters the layout lacks, fall
// back to the fixed key codes. The platform makes one over its layout source,
// shared by everything that posts keys. Safe from any thread.
class KeyboardLayout {
  public:
    // Without a source every name resolves to the fixed codes.
    explicit KeyboardLayout(std::shared_ptr<KeyboardLayoutSource> source = nullptr)
        : m_source(std::move(source)) {}

    [[nodiscard]] std::optional<uint16_t> resolve(std::string_view name);
    // The current layout's key for one character, with no fallback.
    [[nodiscard]] std::optional<uint16_t> keyCode(std::string_view character);
    [[nodiscard]] std::string currentLayoutID();
    // How many times the table was built, for tests of the cache.
    [[nodiscard]] int builds() const;

    // Text typed to code; the lowest code typing a character wins, control
    // characters are left out.
    [[nodiscard]] static std::unordered_map<std::string, uint16_t> table(const KeyLayoutData& layout);

  private:
    void refreshLocked();

    mutable std::mutex m_lock;
    const std::shared_ptr<KeyboardLayoutSource> m_source;
    std::unordered_map<std::string, uint16_t> m_cache;
    std::string m_layoutID;
    int m_builds = 0;
};

}  // namespace taluvar
