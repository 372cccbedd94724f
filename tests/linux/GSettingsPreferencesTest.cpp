#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backends/linux/GSettingsPreferences.h"

namespace taluvar {
namespace {

// Writes one boolean of an installed schema through GSettings' memory
// backend, which the whole process shares; false when the schema is missing.
bool write(const char* schemaId, const char* key, bool value) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (schema == nullptr) return false;
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new(schemaId);
    bool ok = g_settings_set_boolean(settings, key, value ? TRUE : FALSE) != FALSE;
    g_object_unref(settings);
    return ok;
}

TEST(GSettingsPreferences, ReduceMotionAndHighContrastFollowTheDesktopSettingsAtEachRead) {
    const char* backend = std::getenv("GSETTINGS_BACKEND");
    // Writing through any other backend would change the user's own settings.
    if (backend == nullptr || std::string(backend) != "memory")
        GTEST_SKIP() << "GSETTINGS_BACKEND is not memory";
    auto preferences = linux_backend::makeGSettingsPreferences();
    if (!write("org.gnome.desktop.interface", "enable-animations", true) ||
        !write("org.gnome.desktop.a11y.interface", "high-contrast", false)) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") FAIL() << "the desktop schemas are not installed";
        GTEST_SKIP() << "the desktop schemas are not installed";
    }
    EXPECT_FALSE(preferences->reduceMotion());
    EXPECT_FALSE(preferences->increaseContrast());
    ASSERT_TRUE(write("org.gnome.desktop.interface", "enable-animations", false));
    EXPECT_TRUE(preferences->reduceMotion());
    ASSERT_TRUE(write("org.gnome.desktop.a11y.interface", "high-contrast", true));
    EXPECT_TRUE(preferences->increaseContrast());
    ASSERT_TRUE(write("org.gnome.desktop.interface", "enable-animations", true));
    ASSERT_TRUE(write("org.gnome.desktop.a11y.interface", "high-contrast", false));
    EXPECT_FALSE(preferences->reduceMotion());
    EXPECT_FALSE(preferences->increaseContrast());
}

}  // namespace
}  // namespace taluvar
