#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/apps/Apps.h"
#include "client/platform/AccessibilityTree.h"
#include "client/platform/ProcessTable.h"
#include "client/platform/WindowList.h"
#include "client/platform/Workspace.h"
#include "core/safety/ProcessIdentity.h"
#include "core/wire/AXRecords.h"
#include "core/wire/Mapping.h"

namespace taluvar {

// Answers the brain's accessibility queries: which application to search, its
// named elements in screenshot pixels, and its window rectangles. Keeps no
// state; runs on the accessibility queue.
class AXSearch {
  public:
    AXSearch(AccessibilityTree& tree, Apps& apps, Workspace& workspace, WindowList& windows,
             ProcessTable& processes)
        : m_tree(tree), m_apps(apps), m_workspace(workspace), m_windows(windows), m_processes(processes) {}

    [[nodiscard]] static const std::set<std::string, std::less<>>& roles();
    [[nodiscard]] static bool isSecure(std::string_view role, std::string_view subrole);

    [[nodiscard]] std::optional<RunningApp> app(const std::optional<std::string>& target,
                                                const std::optional<ProcessIdentity>& bound);
    [[nodiscard]] std::pair<std::optional<std::string>, std::vector<AXElementInfo>> elements(
        const std::optional<RunningApp>& app, const std::optional<Mapping>& mapping, int64_t limit,
        int64_t maxNodes);
    [[nodiscard]] std::vector<std::array<int64_t, 4>> windowRects(const std::optional<RunningApp>& app,
                                                                  const std::optional<Mapping>& mapping);

  private:
    AccessibilityTree& m_tree;
    Apps& m_apps;
    Workspace& m_workspace;
    WindowList& m_windows;
    ProcessTable& m_processes;
};

}  // namespace taluvar
