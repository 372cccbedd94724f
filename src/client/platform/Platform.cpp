#include "client/platform/Platform.h"

#include <cstdlib>

namespace taluvar {

namespace {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool present(const std::optional<std::string>& v) {
    return v.has_value() && !v->empty();
}

// Why the X11 backend cannot start here, if the environment already tells.
std::optional<PlatformError> x11Blocker(const PlatformEnvironment& e) {
    if (present(e.display)) return std::nullopt;
    bool wayland = present(e.waylandDisplay) || (e.sessionType && *e.sessionType == "wayland");
    if (wayland) {
        return PlatformError{
            "this is a Wayland session without X11 (DISPLAY is not set), and Noravel needs an X11 session"};
    }
    return PlatformError{"no X11 display to use: DISPLAY is not set"};
}

}  // namespace

PlatformEnvironment PlatformEnvironment::fromProcess() {
    return {env("TALUVAR_PLATFORM"), env("DISPLAY"), env("WAYLAND_DISPLAY"), env("XDG_SESSION_TYPE")};
}

Platform Platform::make(const PlatformEnvironment& e, const std::map<std::string, Maker>& makers) {
    std::string name = present(e.requested) ? *e.requested : std::string("x11");
    if (name != "sim" && name != "x11") {
        return unavailablePlatform({"unknown TALUVAR_PLATFORM value '" + name + "' (use sim or x11)"});
    }
    if (name == "x11") {
        if (auto blocker = x11Blocker(e)) return unavailablePlatform(*blocker);
    }
    auto maker = makers.find(name);
    if (maker == makers.end() || !maker->second) {
        return unavailablePlatform({"the " + name + " platform backend is not part of this program"});
    }
    PlatformResult<Platform> made = maker->second(e);
    if (!made.ok()) return unavailablePlatform(made.error());
    return std::move(made).value();
}

}  // namespace taluvar
