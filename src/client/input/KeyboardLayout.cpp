#include "client/input/KeyboardLayout.h"

#include "core/commands/Keys.h"
#include "core/text/Unicode.h"

namespace taluvar {

std::unordered_map<std::string, uint16_t> KeyboardLayout::table(const KeyLayoutData& layout) {
    std::unordered_map<std::string, uint16_t> t;
    if (!layout.keys) return t;
    const auto& keys = *layout.keys;
    for (size_t code = 0; code < 128 && code < keys.size(); ++code) {
        const std::u16string& typed = keys[code];
        if (typed.size() != 1) continue;
        std::string s = unicode::lowercased(unicode::toUtf8(typed));
        std::u32string scalars = unicode::toCodePoints(s);
        if (scalars.empty() || scalars[0] < 0x20) continue;
        t.emplace(s, static_cast<uint16_t>(code));  // keeps the lowest code
    }
    return t;
}

void KeyboardLayout::refreshLocked() {
    if (!m_source) {
        m_cache.clear();
        return;
    }
    std::optional<KeyLayoutData> current = m_source->currentLayout();
    std::optional<KeyLayoutData> ascii = m_source->currentAsciiCapableLayout();
    const std::optional<KeyLayoutData>& use = current ? current : ascii;
    if (!use) {
        m_cache.clear();
        return;
    }
    if (use->id == m_layoutID && !m_cache.empty()) return;
    m_layoutID = use->id;
    auto built = table(*use);
    ++m_builds;
    if (built.empty() && ascii) {
        built = table(*ascii);
        ++m_builds;
    }
    m_cache = std::move(built);
}

std::optional<uint16_t> KeyboardLayout::resolve(std::string_view name) {
    if (unicode::graphemeCount(name) == 1) {
        std::string lower = unicode::lowercased(name);
        {
            std::lock_guard guard(m_lock);
            refreshLocked();
            if (auto it = m_cache.find(lower); it != m_cache.end()) return it->second;
        }
        return Keys::code(lower);
    }
    return Keys::code(name);
}

std::optional<uint16_t> KeyboardLayout::keyCode(std::string_view character) {
    std::string lower = unicode::lowercased(character);
    std::lock_guard guard(m_lock);
    refreshLocked();
    if (auto it = m_cache.find(lower); it != m_cache.end()) return it->second;
    return std::nullopt;
}

std::string KeyboardLayout::currentLayoutID() {
    std::lock_guard guard(m_lock);
    refreshLocked();
    return m_layoutID;
}

int KeyboardLayout::builds() const {
    std::lock_guard guard(m_lock);
    return m_builds;
}

}  // namespace taluvar
