#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/platform/HotKeys.h"
#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar {

// Desktop-wide keys on X11, on a connection of its own read by a thread of
// its own. A combination is a passive grab on the root window, once for each
// state of Caps Lock and Num Lock; a grab another client already holds fails
// with BadAccess. Modifier keys held alone cannot be grabbed without taking
// them from every application, so the key watch reads XInput 2 raw key
// events instead, which leave the keys to the application in front.
// The connection opens at the first registration.
class X11HotKeys final : public HotKeys {
  public:
    explicit X11HotKeys(std::shared_ptr<MainThreadDispatcher> mainThread,
                        std::optional<std::string> displayName = std::nullopt);
    ~X11HotKeys() override;
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    HotKeyResult registerHotKey(uint16_t keyCode, uint64_t modifierFlags,
                                std::function<void(Phase)> onEvent) override;
    HotKeyResult watchKeys(std::function<void(const KeyWatchEvent&)> onEvent) override;
    [[nodiscard]] bool canSee(uint16_t keyCode) const override;
    [[nodiscard]] std::optional<uint16_t> keyCodeForScanCode(uint32_t scanCode) const override;

    struct Shared;

  private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace taluvar
