#include "backends/linux/GSettingsPreferences.h"

#include <gio/gio.h>

#include <optional>

namespace taluvar::linux_backend {

namespace {

// One boolean key, or nothing when the schema or the key is not installed.
class Key {
  public:
    Key(GSettingsSchemaSource* source, const char* schemaId, const char* key) : m_key(key) {
        if (source == nullptr) return;
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
        if (schema == nullptr) return;
        if (g_settings_schema_has_key(schema, key))
            m_settings = g_settings_new_full(schema, nullptr, nullptr);
        g_settings_schema_unref(schema);
    }
    ~Key() {
        if (m_settings != nullptr) g_object_unref(m_settings);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // GSettings reads through to its backend at every call, so a change made
    // elsewhere shows without a main loop.
    [[nodiscard]] std::optional<bool> read() const {
        if (m_settings == nullptr) return std::nullopt;
        return g_settings_get_boolean(m_settings, m_key) != FALSE;
    }

  private:
    const char* m_key;
    GSettings* m_settings = nullptr;
};

class GSettingsPreferences final : public DesktopPreferences {
  public:
    explicit GSettingsPreferences(GSettingsSchemaSource* source)
        : m_animations(source, "org.gnome.desktop.interface", "enable-animations"),
          m_highContrast(source, "org.gnome.desktop.a11y.interface", "high-contrast") {}

    bool reduceMotion() override { return !m_animations.read().value_or(true); }
    bool increaseContrast() override { return m_highContrast.read().value_or(false); }

  private:
    Key m_animations;
    Key m_highContrast;
};

}  // namespace

std::shared_ptr<DesktopPreferences> makeGSettingsPreferences() {
    return std::make_shared<GSettingsPreferences>(g_settings_schema_source_get_default());
}

}  // namespace taluvar::linux_backend
