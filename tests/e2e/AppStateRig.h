#pragma once

// The application state as the shell builds it: over the X11 platform, with
// real client sessions bound through ClientSessionBinding, its settings and
// history under a private XDG tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/ClientSessionBinding.h"
#include "app/state/AppState.h"
#include "backends/sim/MemoryKeychain.h"
#include "backends/x11/X11Platform.h"
#include "client/platform/Platform.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/SteadyScheduler.h"
#include "client/session/ClientSession.h"
#include "core/system/UserFolders.h"
#include "core/wire/SettingsStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace taluvar::test {

class AppStateRig {
  public:
    // Points the XDG folders into `root`; the settings and history land there.
    explicit AppStateRig(const std::filesystem::path& root) {
        environment.set("XDG_DATA_HOME", (root / "data").string());
        environment.set("XDG_CONFIG_HOME", (root / "config").string());
        environment.set("XDG_STATE_HOME", (root / "state").string());
        platform = Platform::make(PlatformEnvironment::fromProcess(), {{"x11", x11Backend(mainThread)}});
    }

    // The desktop is usable, or why not.
    [[nodiscard]] std::string unusable() const {
        return platform.unavailable ? platform.unavailable->message + " (run inside scripts/with-session)"
                                    : std::string();
    }

    // Written before the state reads its settings.
    void storeSetting(const std::string& key, const JSONValue& value) const {
        SettingsStore(UserFolders::settingsFile()).setValue(key, value);
    }

    // The state over the platform; `brain` starts the brain when set.
    AppState& make(std::shared_ptr<BrainControl> brain) {
        AppState::Services s;
        s.settings = std::make_shared<SettingsStore>(UserFolders::settingsFile());
        s.historyFile = UserFolders::historyFile();
        // Never the user's keyring.
        s.keychain = keychain;
        s.permissions = platform.permissions;
        s.privacy =
            PrivacySettings{platform.permissions, [](const std::string&) -> PlatformStatus { return {}; },
                            [](const std::string&) {}};
        s.brain = std::move(brain);
        s.scheduler = scheduler;
        s.mainThread = mainThread;
        s.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            logged.push_back(line);
        };
        s.makeSession = [this](const SessionConfig& config) -> std::unique_ptr<AppSession> {
            SessionServices services;
            services.platform = platform;
            services.mainThread = mainThread;
            services.scheduler = scheduler;
            modes.push_back(config.mode);
            return std::make_unique<ClientSessionBinding>(ClientSession::make(config, nullptr, services));
        };
        state = std::make_unique<AppState>(std::move(s));
        return *state;
    }

    // The log so far, one line each, for failure messages.
    [[nodiscard]] std::string log() {
        std::lock_guard lock(logMutex);
        std::string out;
        for (const std::string& line : logged) out += line + "\n";
        return out;
    }

    ScopedEnvironment environment;
    std::shared_ptr<QtMainThreadDispatcher> mainThread = std::make_shared<QtMainThreadDispatcher>();
    std::shared_ptr<SteadyScheduler> scheduler = std::make_shared<SteadyScheduler>();
    std::shared_ptr<sim::MemoryKeychain> keychain = std::make_shared<sim::MemoryKeychain>();
    Platform platform;
    // The mode of every session made, in order.
    std::vector<InputMode> modes;
    std::unique_ptr<AppState> state;

  private:
    std::mutex logMutex;
    std::vector<std::string> logged;
};

}  // namespace taluvar::test
