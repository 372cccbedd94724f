#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backends/x11/X11Connection.h"

namespace taluvar::x11 {

// Where a keysym sits in the keymap: its key, and whether shift is needed.
struct KeyPlace {
    uint8_t keycode = 0;
    bool shift = false;
};

// The core keyboard's xkbcommon keymap on one connection, in its current
// group. The connection is told of keymap and group changes; the owner hands
// every event it reads to noteEvent(), and the keymap is rebuilt on the next
// refresh() after a change.
class X11Keymap {
  public:
    [[nodiscard]] static PlatformResult<std::unique_ptr<X11Keymap>> create(X11Connection& conn);
    ~X11Keymap();
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    // True when the event was a keymap or group change.
    bool noteEvent(const xcb_generic_event_t& event);
    void markStale() { m_stale = true; }
    [[nodiscard]] PlatformStatus refresh();

    [[nodiscard]] xkb_keymap* keymap() const { return m_keymap; }
    [[nodiscard]] xkb_layout_index_t group() const { return m_group; }
    // Name of the current group, e.g. "English (US)"; numbered when unnamed.
    [[nodiscard]] std::string groupName() const;
    // The first keysym the key gives with no modifiers in the current group.
    [[nodiscard]] xkb_keysym_t plainKeysym(uint8_t keycode) const;
    // The lowest key giving the keysym at the plain or the shift level.
    [[nodiscard]] std::optional<KeyPlace> find(xkb_keysym_t keysym) const;

  private:
    X11Keymap(X11Connection& conn, int32_t deviceId, uint8_t xkbEventBase);

    X11Connection& m_conn;
    int32_t m_deviceId;
    uint8_t m_xkbEventBase;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_layout_index_t m_group = 0;
    bool m_stale = true;
};

}  // namespace taluvar::x11
