#include "app/state/AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace taluvar {

namespace {

std::string home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// XDG says a relative value is to be ignored.
std::filesystem::path xdg(const char* variable, const char* fallback) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    return std::filesystem::path(home()) / fallback;
}

}  // namespace

AppPaths AppPaths::fromEnvironment() {
    AppPaths p;
    p.settingsFile = xdg("XDG_CONFIG_HOME", ".config") / "Noravel" / "settings.json";
    p.historyFile = xdg("XDG_DATA_HOME", ".local/share") / "Noravel" / "history.json";
    return p;
}

}  // namespace taluvar
