#include "client/act/BackgroundExecutor.h"

#include <algorithm>
#include <set>
#include <thread>

#include "client/act/WorkspaceActions.h"
#include "client/apps/Apps.h"

namespace taluvar {

namespace {

// Key sets no single application handles; they go to the whole system.
bool isSystemShortcut(const std::vector<std::string>& keys) {
    static const std::set<std::set<std::string>> shortcuts{
        {"cmd", "space"}, {"cmd", "tab"}, {"cmd", "shift", "tab"}};
    return shortcuts.count(std::set<std::string>(keys.begin(), keys.end())) > 0;
}

}  // namespace

BackgroundExecutor::BackgroundExecutor(Executor& executor, std::shared_ptr<Apps> apps,
                                       std::shared_ptr<Workspace> workspace,
                                       std::shared_ptr<AccessibilityTree> accessibility,
                                       std::shared_ptr<WorkspaceActions> actions, Sleeper sleep)
    : m_executor(executor),
      m_apps(std::move(apps)),
      m_workspace(std::move(workspace)),
      m_accessibility(std::move(accessibility)),
      m_actions(std::move(actions)),
      m_sleep(std::move(sleep)) {
    if (!m_sleep) m_sleep = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
}

std::optional<AXNode> BackgroundExecutor::applicationElement(int32_t pid) const {
    if (!m_accessibility) return std::nullopt;
    return AXNode::application(*m_accessibility, pid);
}

std::optional<int32_t> BackgroundExecutor::targetPID(std::optional<Point> point) {
    if (const auto& bound = m_executor.targetApp()) {
        auto app = m_apps->find(*bound);
        if (!app) return std::nullopt;
        return app->pid;
    }
    if (point) {
        if (auto pid = m_apps->pidAt(*point, {m_executor.ownPID()})) return pid;
    }
    if (auto last = m_executor.lastPID()) {
        auto app = m_workspace->runningApp(*last);
        if (app && !app->terminated) return last;
    }
    if (auto best = m_apps->bestExternalApp(); best && best->pid != m_executor.ownPID()) return best->pid;
    return std::nullopt;
}

ExecOutcome BackgroundExecutor::background(const Command& command, const std::vector<OSEvent>& planned,
                                           std::optional<Point> cursor) {
    const SessionClock& clock = m_executor.clock();
    auto fail = [&](ExecErrorCode code) {
        return ExecOutcome::failed(code).withPlanned(planned).withCursor(cursor);
    };
    auto noop = [&](double postedAt) {
        return ExecOutcome::done(ExecVia::noop, postedAt).withPlanned(planned);
    };

    if (command.as<Command::Say>() || command.as<Command::Done>() || command.as<Command::Note>() ||
        command.as<Command::TaskAdd>() || command.as<Command::TaskActivate>() ||
        command.as<Command::TaskDone>()) {
        return noop(clock.now());
    }
    if (auto open = command.as<Command::Open>()) return m_actions->openTarget(open->target, planned);
    if (auto quit = command.as<Command::Quit>()) return m_actions->quitTarget(quit->target, planned);

    auto press = command.as<Command::Press>();
    if (press && !m_executor.targetApp() && isSystemShortcut(press->keys)) {
        double postedAt = clock.now();
        try {
            m_executor.postAll(planned, PostTarget::system());
        } catch (const PostError& error) {
            return ExecOutcome::postFailed(error).withPlanned(planned).withCursor(cursor);
        }
        return ExecOutcome::done(ExecVia::systemShortcut, postedAt).withPlanned(planned);
    }
    if (auto wait = command.as<Command::Wait>()) {
        m_sleep(std::chrono::milliseconds(std::max<int64_t>(wait->ms, 0)));
        return noop(clock.now());
    }
    if (command.as<Command::Inspect>()) {
        if (!cursor) return fail(ExecErrorCode::noTargetApp);
        auto pid = targetPID(cursor);
        if (!pid) return fail(ExecErrorCode::noTargetApp);
        std::optional<AXNode> hit;
        if (auto app = applicationElement(*pid)) hit = app->elementAt(*cursor);
        double postedAt = clock.now();
        return ExecOutcome::done(ExecVia::axRead, postedAt)
            .withObserved(hit ? hit->summary() : std::map<std::string, std::string>{})
            .withPlanned(planned)
            .withCursor(cursor);
    }

    auto pid = targetPID(cursor);
    if (!pid) return fail(ExecErrorCode::noTargetApp);
    if (!m_executor.held().isEmpty() && m_executor.lastPID() != pid) {
        // What is held belongs to the other application: let it go there first.
        (void)m_executor.releaseAll();
        return fail(ExecErrorCode::targetChanged);
    }
    m_executor.setLastPID(*pid);
    std::optional<AXNode> app = applicationElement(*pid);

    if (m_executor.preferAX() && app) {
        std::optional<ExecOutcome> done;
        if (press && press->keys.size() == 1) {
            done = axPress(press->keys.front(), *app, planned);
        } else if (auto type = command.as<Command::Type>()) {
            done = axType(type->text, *app, planned);
        } else if (auto click = command.as<Command::Click>();
                   click && click->button == MouseButton::left && click->count == 1 && cursor) {
            if (auto node = app->elementOrDeepest(*cursor)) done = axClick(*node, planned, cursor);
        }
        if (done) return *done;
    }

    double postedAt = clock.now();
    try {
        m_executor.postAll(planned, PostTarget::process(*pid));
    } catch (const PostError& error) {
        return ExecOutcome::postFailed(error).withPlanned(planned).withCursor(cursor);
    }
    std::map<std::string, std::string> observed{{"pid", std::to_string(*pid)}};
    if (app) {
        if (auto focused = app->focused()) observed.merge(focused->summary());
    }
    return ExecOutcome::done(planned.empty() ? ExecVia::noop : ExecVia::pidEvents, postedAt)
        .withObserved(std::move(observed))
        .withPlanned(planned)
        .withCursor(cursor);
}

std::optional<ExecOutcome> BackgroundExecutor::axPress(const std::string& key, const AXNode& app,
                                                       const std::vector<OSEvent>& planned) {
    auto focused = app.focused();
    if (!focused) return std::nullopt;
    std::string action;
    if (key == "return") {
        action = "AXConfirm";
    } else if (key == "escape") {
        action = "AXCancel";
    } else {
        return std::nullopt;
    }
    auto actions = focused->actions();
    if (std::find(actions.begin(), actions.end(), action) == actions.end()) return std::nullopt;
    double postedAt = m_executor.clock().now();
    if (!focused->perform(action)) return std::nullopt;
    return ExecOutcome::done(ExecVia::axConfirm, postedAt)
        .withObserved(focused->summary())
        .withPlanned(planned);
}

std::optional<ExecOutcome> BackgroundExecutor::axType(const std::string& text, const AXNode& app,
                                                      const std::vector<OSEvent>& planned) {
    int32_t appPid = app.pid();
    std::optional<AXNode> element;
    for (const auto& candidate : {app.focused(), m_lastFocused}) {
        // A password field is never written through accessibility, whatever role it claims.
        if (candidate && candidate->isText() && !candidate->isSecure() && candidate->pid() == appPid) {
            element = candidate;
            break;
        }
    }
    if (!element) return std::nullopt;

    // The whole new value, not cut short as in a summary.
    auto withValue = [&](const std::string& value) {
        auto observed = element->summary();
        observed["value"] = value;
        return observed;
    };

    std::string old = element->value().value_or("");
    double postedAt = m_executor.clock().now();
    // Inserting at the selection keeps the application's caret and undo; setting
    // the whole value is the fallback for fields that take no insertion.
    if (element->isSettable("AXSelectedText") && element->set("AXSelectedText", text)) {
        std::string now = element->value().value_or("");
        if (now != old && now.find(text) != std::string::npos) {
            return ExecOutcome::done(ExecVia::axInsert, postedAt)
                .withObserved(withValue(now))
                .withPlanned(planned);
        }
    }
    if (element->isSettable("AXValue") && element->set("AXValue", old + text)) {
        std::string now = element->value().value_or("");
        if (now == old + text) {
            return ExecOutcome::done(ExecVia::axValue, m_executor.clock().now())
                .withObserved(withValue(now))
                .withPlanned(planned);
        }
    }
    return std::nullopt;
}

std::optional<ExecOutcome> BackgroundExecutor::axClick(const AXNode& element,
                                                       const std::vector<OSEvent>& planned,
                                                       std::optional<Point> cursor) {
    std::optional<AXNode> current = element;
    for (int looked = 0; current && looked < 4; ++looked) {
        if (current->isText()) {
            double postedAt = m_executor.clock().now();
            if (!current->set("AXFocused", true)) return std::nullopt;
            auto owner = applicationElement(current->pid());
            auto focused = owner ? owner->focused() : std::nullopt;
            if (!focused || !(*focused == *current)) return std::nullopt;
            m_lastFocused = current;
            auto observed = current->summary();
            observed["focused"] = "true";
            return ExecOutcome::done(ExecVia::axFocus, postedAt)
                .withObserved(std::move(observed))
                .withPlanned(planned)
                .withCursor(cursor);
        }
        auto actions = current->actions();
        if (AXNode::pressRoles().count(current->role()) > 0 &&
            std::find(actions.begin(), actions.end(), "AXPress") != actions.end()) {
            double postedAt = m_executor.clock().now();
            if (!current->perform("AXPress")) return std::nullopt;
            return ExecOutcome::done(ExecVia::axPress, postedAt)
                .withObserved(current->summary())
                .withPlanned(planned)
                .withCursor(cursor);
        }
        current = current->parent();
    }
    return std::nullopt;
}

DesktopPaths attachDesktop(Executor& executor, DesktopAccess access) {
    auto actions = std::make_shared<WorkspaceActions>(executor, access.apps, access.workspace);
    auto background = std::make_shared<BackgroundExecutor>(
        executor, access.apps, access.workspace, access.accessibility, actions, std::move(access.sleep));
    executor.setBackgroundPath(
        [background](const Command& c, const std::vector<OSEvent>& planned, std::optional<Point> cursor) {
            return background->background(c, planned, cursor);
        });
    executor.setOpenPath([actions](const std::string& target, const std::vector<OSEvent>& planned) {
        return actions->openTarget(target, planned);
    });
    executor.setQuitPath([actions](const std::string& target, const std::vector<OSEvent>& planned) {
        return actions->quitTarget(target, planned);
    });
    return {background, actions};
}

}  // namespace taluvar
