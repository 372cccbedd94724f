#include "backends/x11/X11KeyboardLayoutSource.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "backends/x11/X11KeyCodes.h"

namespace taluvar {

namespace {

// Dead keys give their own spacing character, as with dead-key handling off.
char32_t deadKeyCharacter(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_dead_grave:
            return U'`';
        case XKB_KEY_dead_acute:
            return U'\u00B4';
        case XKB_KEY_dead_circumflex:
            return U'^';
        case XKB_KEY_dead_tilde:
            return U'~';
        case XKB_KEY_dead_macron:
            return U'\u00AF';
        case XKB_KEY_dead_breve:
            return U'\u02D8';
        case XKB_KEY_dead_abovedot:
            return U'\u02D9';
        case XKB_KEY_dead_diaeresis:
            return U'\u00A8';
        case XKB_KEY_dead_abovering:
            return U'\u02DA';
        case XKB_KEY_dead_doubleacute:
            return U'\u02DD';
        case XKB_KEY_dead_caron:
            return U'\u02C7';
        case XKB_KEY_dead_cedilla:
            return U'\u00B8';
        case XKB_KEY_dead_ogonek:
            return U'\u02DB';
        default:
            return 0;
    }
}

std::u16string utf16(char32_t cp) {
    if (cp == 0) return {};
    if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
    cp -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (cp >> 10)), static_cast<char16_t>(0xDC00 + (cp & 0x3FF))};
}

}  // namespace

PlatformResult<std::shared_ptr<X11KeyboardLayoutSource>> X11KeyboardLayoutSource::create() {
    auto conn = X11Connection::open();
    if (!conn) return conn.error();
    auto keymap = x11::X11Keymap::create(*conn.value());
    if (!keymap) return keymap.error();
    return std::shared_ptr<X11KeyboardLayoutSource>(
        new X11KeyboardLayoutSource(std::move(conn).value(), std::move(keymap).value()));
}

X11KeyboardLayoutSource::X11KeyboardLayoutSource(std::shared_ptr<X11Connection> conn,
                                                 std::unique_ptr<x11::X11Keymap> keymap)
    : m_conn(std::move(conn)), m_keymap(std::move(keymap)) {}

bool X11KeyboardLayoutSource::readKeymap() {
    // A round trip first, so a change the server made before this call has
    // had its notice delivered by the time the queue is read.
    std::free(xcb_get_input_focus_reply(m_conn->get(), xcb_get_input_focus(m_conn->get()), nullptr));
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn->get())) {
        changed = m_keymap->noteEvent(*event) || changed;
        std::free(event);
    }
    if (m_data && !changed) return true;
    if (!m_keymap->refresh()) return false;
    KeyLayoutData data;
    data.id = m_keymap->groupName();
    std::vector<std::u16string> keys(128);
    for (uint16_t code = 0; code < 128; ++code) {
        auto keycode = x11::xKeycode(code);
        if (!keycode) continue;
        xkb_keysym_t sym = m_keymap->plainKeysym(*keycode);
        char32_t cp = deadKeyCharacter(sym);
        if (cp == 0) cp = xkb_keysym_to_utf32(sym);
        keys[code] = utf16(cp);
    }
    data.keys = std::move(keys);
    m_data = std::move(data);
    // Keys by their names in this keymap, so a server that numbers them its own way still maps.
    m_scanCodes.clear();
    for (const x11::NamedPosition& key : x11::namedPositions()) {
        const xkb_keycode_t keycode = xkb_keymap_key_by_name(m_keymap->keymap(), key.xkbName);
        if (keycode != XKB_KEYCODE_INVALID) m_scanCodes.emplace(keycode, key.portableCode);
    }
    return true;
}

std::optional<KeyLayoutData> X11KeyboardLayoutSource::currentLayout() {
    std::lock_guard lock(m_lock);
    if (!readKeymap()) return std::nullopt;
    return m_data;
}

std::optional<uint16_t> X11KeyboardLayoutSource::keyCodeForScanCode(uint32_t scanCode) {
    std::lock_guard lock(m_lock);
    if (!readKeymap()) return std::nullopt;
    auto it = m_scanCodes.find(scanCode);
    if (it == m_scanCodes.end()) return std::nullopt;
    return it->second;
}

std::optional<KeyLayoutData> X11KeyboardLayoutSource::currentAsciiCapableLayout() {
    return currentLayout();
}

}  // namespace taluvar
