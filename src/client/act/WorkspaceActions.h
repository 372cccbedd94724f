#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/act/Executor.h"
#include "client/apps/AppVocabulary.h"
#include "client/platform/Workspace.h"

namespace taluvar {

class Apps;

// Opening and quitting whole applications, web addresses, folders and
// settings panes for an executor, through the workspace; never through input
// events and never through a shell.
class WorkspaceActions {
  public:
    WorkspaceActions(Executor& executor, std::shared_ptr<Apps> apps, std::shared_ptr<Workspace> workspace);

    // Blocks for up to launchWait() when it launches an application.
    [[nodiscard]] ExecOutcome openTarget(const std::string& target, const std::vector<OSEvent>& planned);
    [[nodiscard]] ExecOutcome quitTarget(const std::string& target, const std::vector<OSEvent>& planned);

    // A settings pane or an existing folder, written as a deep link or a path.
    [[nodiscard]] std::optional<AppVocabulary::Place> placeURL(std::string_view text) const;
    // The https address of a text shaped like a bare domain that names no
    // installed application.
    [[nodiscard]] std::optional<std::string> bareDomainURL(std::string_view text) const;

    // The address a web target stands for, with every byte outside URL syntax
    // percent-encoded; absent when it cannot form an address.
    [[nodiscard]] static std::optional<std::string> webURL(std::string_view text);

    // A launch that has not reported by then counts as a success.
    [[nodiscard]] std::chrono::milliseconds launchWait() const { return m_launchWait; }
    void setLaunchWait(std::chrono::milliseconds wait) { m_launchWait = wait; }

    static constexpr std::chrono::milliseconds defaultLaunchWait{4000};

  private:
    [[nodiscard]] ExecOutcome fail(ExecErrorCode code, const std::string& detail,
                                   const std::vector<OSEvent>& planned) const;
    [[nodiscard]] ExecOutcome launch(const std::string& appPath, double postedAt,
                                     const std::vector<OSEvent>& planned);

    Executor& m_executor;
    std::shared_ptr<Apps> m_apps;
    std::shared_ptr<Workspace> m_workspace;
    std::chrono::milliseconds m_launchWait = defaultLaunchWait;
};

}  // namespace taluvar
