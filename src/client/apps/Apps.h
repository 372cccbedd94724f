#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/platform/WindowList.h"
#include "client/platform/Workspace.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// Which application a piece of text or a screen point stands for: running
// applications by loose names in many languages, installed entries, the
// application the user last worked in, and the owner of the window under a
// point. Safe from any thread.
class Apps {
  public:
    Apps(Workspace& workspace, WindowList& windows, int32_t ownPid)
        : m_workspace(workspace), m_windows(windows), m_ownPid(ownPid) {}

    // Starts remembering the last other application that came to the front; once.
    void trackExternalApps();
    [[nodiscard]] std::optional<int32_t> lastExternalPID() const;
    [[nodiscard]] std::optional<RunningApp> frontmost();
    // Never this application.
    [[nodiscard]] std::optional<RunningApp> bestExternalApp();

    [[nodiscard]] static bool isGenericBrowser(std::string_view name);
    [[nodiscard]] std::optional<std::string> defaultBrowserURL();
    [[nodiscard]] std::optional<std::string> defaultMailURL();
    [[nodiscard]] std::optional<RunningApp> runningBrowser();
    [[nodiscard]] std::optional<RunningApp> find(std::string_view name);
    [[nodiscard]] std::optional<std::string> resolveAppURL(std::string_view name, bool exactOnly);
    [[nodiscard]] std::optional<int32_t> pidAt(Point point, const std::set<int32_t>& excluding);

    // Both arrive lower-cased.
    [[nodiscard]] static bool looseMatch(std::string_view candidate, std::string_view name);
    [[nodiscard]] static std::vector<std::string> normalizedCandidates(std::string_view name);

  private:
    [[nodiscard]] std::optional<RunningApp> running(const std::optional<std::string>& appPath);
    [[nodiscard]] bool isBrowser(const RunningApp& app);

    Workspace& m_workspace;
    WindowList& m_windows;
    int32_t m_ownPid;
    mutable std::mutex m_lock;
    bool m_tracking = false;
    std::optional<int32_t> m_lastExternalPID;
};

}  // namespace taluvar
