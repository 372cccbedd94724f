#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/act/Executor.h"
#include "client/ax/AXNode.h"
#include "client/platform/AccessibilityTree.h"
#include "client/platform/Workspace.h"

namespace taluvar {

class Apps;
class WorkspaceActions;

// The background mode of an executor: works inside the application a command
// is meant for, through its accessibility interface where it can and
// otherwise by posting the planned events to that one process, so the user's
// pointer and keyboard stay theirs.
class BackgroundExecutor {
  public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    // sleep blocks the calling thread (the execution queue) for a wait command.
    BackgroundExecutor(Executor& executor, std::shared_ptr<Apps> apps, std::shared_ptr<Workspace> workspace,
                       std::shared_ptr<AccessibilityTree> accessibility,
                       std::shared_ptr<WorkspaceActions> actions, Sleeper sleep = {});

    [[nodiscard]] ExecOutcome background(const Command& command, const std::vector<OSEvent>& planned,
                                         std::optional<Point> cursor);
    [[nodiscard]] std::optional<int32_t> targetPID(std::optional<Point> point);

    // Absent: the caller posts the planned events instead.
    [[nodiscard]] std::optional<ExecOutcome> axPress(const std::string& key, const AXNode& app,
                                                     const std::vector<OSEvent>& planned);
    [[nodiscard]] std::optional<ExecOutcome> axType(const std::string& text, const AXNode& app,
                                                    const std::vector<OSEvent>& planned);
    [[nodiscard]] std::optional<ExecOutcome> axClick(const AXNode& element,
                                                     const std::vector<OSEvent>& planned,
                                                     std::optional<Point> cursor);

    // The text element last focused by a click.
    [[nodiscard]] const std::optional<AXNode>& lastFocused() const { return m_lastFocused; }

  private:
    [[nodiscard]] std::optional<AXNode> applicationElement(int32_t pid) const;

    Executor& m_executor;
    std::shared_ptr<Apps> m_apps;
    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<AccessibilityTree> m_accessibility;
    std::shared_ptr<WorkspaceActions> m_actions;
    Sleeper m_sleep;
    std::optional<AXNode> m_lastFocused;
};

// What the background, open and quit paths of an executor work through.
struct DesktopAccess {
    std::shared_ptr<Apps> apps;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<AccessibilityTree> accessibility;
    BackgroundExecutor::Sleeper sleep;  // empty: the thread really sleeps
};

struct DesktopPaths {
    std::shared_ptr<BackgroundExecutor> background;
    std::shared_ptr<WorkspaceActions> actions;
};

// Gives the executor its background path and its opening and quitting; the
// executor keeps both alive.
DesktopPaths attachDesktop(Executor& executor, DesktopAccess access);

}  // namespace taluvar
