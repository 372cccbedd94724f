#include "backends/x11/X11Keymap.h"

// xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <string>

namespace taluvar::x11 {

PlatformResult<std::unique_ptr<X11Keymap>> X11Keymap::create(X11Connection& conn) {
    uint8_t eventBase = 0;
    if (!xkb_x11_setup_xkb_extension(conn.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase,
                                     nullptr)) {
        return PlatformError{"The X display \"" + conn.displayName() + "\" has no XKEYBOARD extension."};
    }
    int32_t device = xkb_x11_get_core_keyboard_device_id(conn.get());
    if (device < 0) {
        return PlatformError{"The X display \"" + conn.displayName() + "\" has no core keyboard."};
    }
    constexpr uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                  XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                  XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                  XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    // Group changes only: modifier presses must not count as layout changes.
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_LOCK;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_LOCK;
    auto cookie = xcb_xkb_select_events_aux_checked(conn.get(), static_cast<xcb_xkb_device_spec_t>(device),
                                                    events, 0, 0, mapParts, mapParts, &details);
    if (auto error = conn.check(cookie, "Watching the keyboard layout")) return *error;
    std::unique_ptr<X11Keymap> keymap(new X11Keymap(conn, device, eventBase));
    if (auto status = keymap->refresh(); !status) return status.error();
    return keymap;
}

X11Keymap::X11Keymap(X11Connection& conn, int32_t deviceId, uint8_t xkbEventBase)
    : m_conn(conn),
      m_deviceId(deviceId),
      m_xkbEventBase(xkbEventBase),
      m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

X11Keymap::~X11Keymap() {
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

bool X11Keymap::noteEvent(const xcb_generic_event_t& event) {
    uint8_t type = event.response_type & 0x7f;
    if (type == m_xkbEventBase || type == XCB_MAPPING_NOTIFY) {
        m_stale = true;
        return true;
    }
    return false;
}

PlatformStatus X11Keymap::refresh() {
    if (!m_stale) return {};
    if (m_context == nullptr) return PlatformError{"Cannot start xkbcommon."};
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(m_context, m_conn.get(), m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        if (auto broken = m_conn.brokenError()) return *broken;
        return PlatformError{"Cannot read the keyboard map of the X display \"" + m_conn.displayName() +
                             "\"."};
    }
    xkb_state* state = xkb_x11_state_new_from_device(keymap, m_conn.get(), m_deviceId);
    xkb_layout_index_t group = 0;
    if (state != nullptr) {
        group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_group = group;
    m_stale = false;
    return {};
}

std::string X11Keymap::groupName() const {
    const char* name = m_keymap ? xkb_keymap_layout_get_name(m_keymap, m_group) : nullptr;
    if (name != nullptr && *name != '\0') return name;
    return "group " + std::to_string(m_group + 1);
}

xkb_keysym_t X11Keymap::plainKeysym(uint8_t keycode) const {
    if (m_keymap == nullptr) return XKB_KEY_NoSymbol;
    const xkb_keysym_t* syms = nullptr;
    int n = xkb_keymap_key_get_syms_by_level(m_keymap, keycode, m_group, 0, &syms);
    return n > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

std::optional<KeyPlace> X11Keymap::find(xkb_keysym_t keysym) const {
    if (m_keymap == nullptr || keysym == XKB_KEY_NoSymbol) return std::nullopt;
    xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(m_keymap, XKB_MOD_NAME_SHIFT);
    std::optional<KeyPlace> shifted;
    xkb_keycode_t lo = xkb_keymap_min_keycode(m_keymap), hi = xkb_keymap_max_keycode(m_keymap);
    for (xkb_keycode_t kc = lo; kc <= hi && kc <= 255; ++kc) {
        xkb_level_index_t levels = xkb_keymap_num_levels_for_key(m_keymap, kc, m_group);
        for (xkb_level_index_t level = 0; level < levels && level < 2; ++level) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(m_keymap, kc, m_group, level, &syms) != 1) continue;
            if (syms[0] != keysym) continue;
            xkb_mod_mask_t masks[4];
            size_t n = xkb_keymap_key_get_mods_for_level(m_keymap, kc, m_group, level, masks, 4);
            for (size_t i = 0; i < n; ++i) {
                if (masks[i] == 0) return KeyPlace{static_cast<uint8_t>(kc), false};
                if (shiftIndex != XKB_MOD_INVALID && masks[i] == (1u << shiftIndex) && !shifted) {
                    shifted = KeyPlace{static_cast<uint8_t>(kc), true};
                }
            }
        }
    }
    return shifted;
}

}  // namespace taluvar::x11
