#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "backends/x11/X11Connection.h"
#include "backends/x11/X11Keymap.h"
#include "client/platform/KeyboardLayoutSource.h"

namespace taluvar {

// The keyboard layout is the xkbcommon keymap of the current group, read
// again only after the server announced a keymap or group change.
class X11KeyboardLayoutSource final : public KeyboardLayoutSource {
  public:
    // Opens a connection of its own, which it reads for change events.
    [[nodiscard]] static PlatformResult<std::shared_ptr<X11KeyboardLayoutSource>> create();

    std::optional<KeyLayoutData> currentLayout() override;
    // An X keymap always types ASCII in some group; the current group is the answer.
    std::optional<KeyLayoutData> currentAsciiCapableLayout() override;
    // The scan code of a key event here is its X keycode.
    std::optional<uint16_t> keyCodeForScanCode(uint32_t scanCode) override;

  private:
    X11KeyboardLayoutSource(std::shared_ptr<X11Connection> conn, std::unique_ptr<x11::X11Keymap> keymap);
    // Reads the change notices and rebuilds what changed; false when the keymap cannot be read.
    bool readKeymap();

    std::shared_ptr<X11Connection> m_conn;
    std::unique_ptr<x11::X11Keymap> m_keymap;
    std::optional<KeyLayoutData> m_data;
    std::map<uint32_t, uint16_t> m_scanCodes;
    std::mutex m_lock;
};

}  // namespace taluvar
