#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "client/platform/HotKeys.h"

namespace taluvar::sim {

// Desktop-wide keys of the simulated desktop. The test plays the user and
// the other applications; callbacks run inside the scripting call.
class SimHotKeys final : public HotKeys {
  public:
    SimHotKeys();
    ~SimHotKeys() override;

    HotKeyResult registerHotKey(uint16_t keyCode, uint64_t modifierFlags,
                                std::function<void(Phase)> onEvent) override;
    HotKeyResult watchKeys(std::function<void(const KeyWatchEvent&)> onEvent) override;
    [[nodiscard]] bool canSee(uint16_t keyCode) const override;
    [[nodiscard]] std::optional<uint16_t> keyCodeForScanCode(uint32_t scanCode) const override;

    // ---- scripting
    // Another application holds the combination.
    void occupy(uint16_t keyCode, uint64_t modifierFlags);
    // A key this desktop cannot see.
    void hide(uint16_t keyCode);
    // While set, watching keys fails with the error.
    void failWatch(std::optional<HotKeyError> error);
    // The user presses the combination; true when a registration heard it.
    bool press(uint16_t keyCode, uint64_t modifierFlags);
    // The user lets go of the key; true when a registration heard it.
    bool release(uint16_t keyCode);
    // A key event for every running watch.
    void key(const KeyWatchEvent& event);

    // ---- what is held
    [[nodiscard]] std::vector<std::pair<uint16_t, uint64_t>> registered() const;
    [[nodiscard]] size_t watches() const;

    struct Shared;

  private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace taluvar::sim
