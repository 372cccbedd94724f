#include "client/act/Executor.h"

#include "client/act/TargetWindows.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "client/apps/Apps.h"
#include "client/input/NativeEventPoster.h"
#include "client/input/RecordingPoster.h"
#include "client/platform/DisplaySource.h"
#include "core/commands/EventPlanner.h"
#include "core/safety/CaptureSource.h"
#include "core/system/Log.h"

namespace taluvar {

Executor::Executor(InputMode mode, std::optional<std::string> targetApp, std::shared_ptr<EventPoster> poster,
                   const SessionClock& clock)
    : m_mode(mode),
      m_targetApp(std::move(targetApp)),
      m_poster(std::move(poster)),
      m_clock(clock),
      m_ownPID(static_cast<int32_t>(::getpid())) {
    if (!m_poster) {
        if (mode == InputMode::dryRun) {
            m_poster = std::make_shared<RecordingPoster>();
        } else {
            m_poster = std::make_shared<NativeEventPoster>(nullptr, nullptr, nullptr, nullptr);
        }
    }
    m_pointerLocation = [this]() -> Point {
        if (!m_displays) return Point{0, 0};
        auto p = m_displays->pointerLocation();
        return p ? p.value() : Point{0, 0};
    };
}

std::string Executor::inputBackend() const {
    switch (m_mode) {
        case InputMode::dryRun:
            return "none";
        case InputMode::background:
            return "ax+pid";
        case InputMode::drive:
            return "cgevent";
    }
    return "none";
}

void Executor::setDesktop(std::shared_ptr<Apps> apps, std::shared_ptr<WindowList> windows,
                          std::shared_ptr<DisplaySource> displays, std::shared_ptr<const OwnWindows> own) {
    m_apps = std::move(apps);
    m_windows = std::move(windows);
    m_displays = std::move(displays);
    m_ownWindows = own ? std::move(own) : std::make_shared<const OwnWindows>();
}

const Executor::WindowStack& Executor::windowStack() {
    if (!m_windowStack) {
        // Reads the target and the desktop afresh at every call.
        m_windowStack = [this]() -> std::optional<std::vector<StackedWindow>> {
            if (!m_targetApp || !m_apps) return std::nullopt;
            if (!m_windows)
                return m_apps->find(*m_targetApp) ? std::optional(std::vector<StackedWindow>{})
                                                  : std::nullopt;
            return TargetWindows::windowStack(m_targetApp, *m_apps, *m_windows, m_ownPID, *m_ownWindows);
        };
    }
    return m_windowStack;
}

void Executor::requireQueue() const {
    if (!m_queueThread || std::this_thread::get_id() == *m_queueThread) return;
    Log::write(LogCategory::runtime, LogLevel::warning, "the executor was used off its queue");
    std::abort();
}

ExecOutcome Executor::execute(const Command& command, const std::optional<Mapping>& mapping) {
    requireQueue();
    HeldState planned = m_held;
    std::vector<OSEvent> events;
    try {
        events = EventPlanner::plan(command, mapping, planned);
    } catch (const EventPlanner::PlanError&) {
        return ExecOutcome::failed(ExecErrorCode::noFrameMapping);
    }
    std::optional<Point> cursor;
    if (auto p = command.point(); p && mapping) cursor = mapping->toGlobal(double(p->x), double(p->y));

    if (m_mode == InputMode::dryRun) {
        m_held = planned;
        for (const OSEvent& e : events) {
            try {
                m_poster->post(e, PostTarget::system());
            } catch (const PostError&) {
            }
        }
        double postedAt = m_clock.now();
        if (auto open = command.as<Command::Open>()) {
            return ExecOutcome::done(ExecVia::dryRun, postedAt)
                .withObserved({{"open", open->target}})
                .withPlanned(std::move(events));
        }
        if (auto quit = command.as<Command::Quit>()) {
            return ExecOutcome::done(ExecVia::dryRun, postedAt)
                .withObserved({{"quit", quit->target}})
                .withPlanned(std::move(events));
        }
        ExecVia via = cursor || command.isMutating() ? ExecVia::dryRun : ExecVia::noop;
        return ExecOutcome::done(via, postedAt).withPlanned(std::move(events)).withCursor(cursor);
    }

    if (m_mode == InputMode::background) {
        if (m_background) return m_background(command, events, cursor);
        return ExecOutcome::failed(ExecErrorCode::backgroundUnavailable)
            .withPlanned(events)
            .withCursor(cursor);
    }

    if (auto quit = command.as<Command::Quit>()) {
        if (m_quit) return m_quit(quit->target, events);
        return ExecOutcome::failed(ExecErrorCode::quitFailed, quit->target).withPlanned(events);
    }
    if (auto open = command.as<Command::Open>()) {
        if (m_open) return m_open(open->target, events);
        return ExecOutcome::failed(ExecErrorCode::openFailed, open->target).withPlanned(events);
    }

    bool pointerAction = std::any_of(events.begin(), events.end(), [](const OSEvent& e) {
        return e.kind == OSEvent::Kind::mouseDown || e.kind == OSEvent::Kind::scroll ||
               (e.kind == OSEvent::Kind::mouseUp && e.x.has_value());
    });
    if (m_targetApp && pointerAction) {
        auto stack = windowStack()();
        if (!stack)
            return ExecOutcome::failed(ExecErrorCode::noTargetApp).withPlanned(events).withCursor(cursor);
        auto hit = CaptureSource::offTarget(events, *stack, m_pointerLocation());
        if (hit)
            return TargetWindows::offTarget(*m_targetApp, hit->blocker)
                .withPlanned(events)
                .withCursor(cursor);
    }

    double postedAt = m_clock.now();
    try {
        postAll(events, PostTarget::system());
    } catch (const PostError& error) {
        return ExecOutcome::postFailed(error, ExecVia::hidEvents).withPlanned(events).withCursor(cursor);
    }
    ExecVia via = events.empty() ? ExecVia::noop : ExecVia::hidEvents;
    return ExecOutcome::done(via, postedAt).withPlanned(events).withCursor(cursor);
}

void Executor::track(const OSEvent& e, const PostTarget& target) {
    switch (e.kind) {
        case OSEvent::Kind::mouseDown:
            m_held.button = e.button;
            m_buttonTarget = target;
            m_buttonPoint = e.x && e.y ? std::optional<Point>(Point{*e.x, *e.y}) : std::nullopt;
            break;
        case OSEvent::Kind::mouseUp:
            m_held.button.reset();
            m_buttonTarget.reset();
            m_buttonPoint.reset();
            break;
        case OSEvent::Kind::keyDown:
            if (e.key) {
                if (std::find(m_held.keys.begin(), m_held.keys.end(), *e.key) == m_held.keys.end()) {
                    m_held.keys.push_back(*e.key);
                }
                m_keyTargets[*e.key] = target;
            }
            break;
        case OSEvent::Kind::keyUp:
            if (e.key) {
                std::erase(m_held.keys, *e.key);
                m_keyTargets.erase(*e.key);
            }
            break;
        default:
            break;
    }
}

void Executor::publishHeld() {
    HeldInput held;
    for (const std::string& key : m_held.keys) {
        auto it = m_keyTargets.find(key);
        if (it != m_keyTargets.end()) held.keys.push_back({key, it->second});
    }
    if (m_held.button && m_buttonTarget)
        held.button = HeldInput::Button{*m_held.button, *m_buttonTarget, m_buttonPoint};
    m_board->publish(std::move(held));
}

void Executor::postAll(const std::vector<OSEvent>& events, const PostTarget& target) {
    requireQueue();
    try {
        for (const OSEvent& e : events) {
            m_poster->post(e, target);
            if (e.kind == OSEvent::Kind::sleep) continue;
            ++m_postedCount;
            track(e, target);
            publishHeld();
        }
        // The window system reports a refusal only when asked; ask once per batch.
        // An empty plan gave it nothing to refuse, and a display that is gone must
        // not fail a note or a say.
        if (!events.empty()) {
            if (m_probe) m_probe(CommandStage::syncing);
            m_poster->flush();
            if (m_probe) m_probe(CommandStage::synced);
        }
    } catch (const PostError&) {
        publishHeld();
        releaseAll();
        throw;
    }
}

Executor::Release Executor::releaseAll() {
    requireQueue();
    Release out;
    const HeldInput elsewhere = m_board->takeReleasedElsewhere();
    auto buttonName = [](MouseButton b) { return "mouse_" + std::string(rawValue(b)); };
    auto goneElsewhere = [&](const std::string& name) {
        if (elsewhere.button && name == buttonName(elsewhere.button->button)) return true;
        return std::any_of(elsewhere.keys.begin(), elsewhere.keys.end(),
                           [&](const HeldInput::Key& k) { return k.name == name; });
    };
    std::vector<std::string> names = m_held.names();
    // What was let go of elsewhere counts even when a command let go of it again since.
    auto named = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (elsewhere.button && !named(buttonName(elsewhere.button->button)))
        names.insert(names.begin(), buttonName(elsewhere.button->button));
    for (const HeldInput::Key& key : elsewhere.keys)
        if (!named(key.name)) names.push_back(key.name);
    if (names.empty()) return out;

    auto keyTargets = std::move(m_keyTargets);
    auto buttonTarget = m_buttonTarget;
    m_keyTargets.clear();
    m_buttonTarget.reset();
    m_buttonPoint.reset();
    std::vector<OSEvent> events = EventPlanner::releaseAll(m_held);
    m_board->publish({});
    if (m_mode == InputMode::dryRun) {
        out.released = std::move(names);
        return out;
    }
    // Each key and the button go back where they went down; input held with
    // no known destination goes where this mode posts by default.
    std::optional<PostTarget> fallback;
    if (m_mode == InputMode::drive) {
        fallback = PostTarget::system();
    } else if (m_lastPID) {
        fallback = PostTarget::process(*m_lastPID);
    }
    std::vector<std::string> posted, failed;
    auto fail = [&](const std::string& name, std::string why) {
        failed.push_back(name);
        if (!out.error) out.error = std::move(why);
    };
    for (const OSEvent& e : events) {
        const std::string name = e.kind == OSEvent::Kind::mouseUp ? buttonName(e.button) : e.key.value_or("");
        if (goneElsewhere(name)) continue;
        std::optional<PostTarget> target = fallback;
        if (e.kind == OSEvent::Kind::mouseUp && buttonTarget) target = buttonTarget;
        if (e.kind == OSEvent::Kind::keyUp && e.key) {
            if (auto it = keyTargets.find(*e.key); it != keyTargets.end()) target = it->second;
        }
        if (!target) {
            fail(name, "no place to post it to");
            continue;
        }
        try {
            m_poster->post(e, *target);
            posted.push_back(name);
        } catch (const std::exception& error) {
            fail(name, error.what());
        }
    }
    if (!posted.empty()) {
        try {
            m_poster->flush();
        } catch (const std::exception& error) {
            // The window system refused one of them, and does not say which.
            for (const std::string& name : posted) fail(name, error.what());
            posted.clear();
        }
    }
    for (const std::string& name : names) {
        const bool isFailed = std::find(failed.begin(), failed.end(), name) != failed.end();
        if (isFailed) {
            out.failed.push_back(name);
        } else if (goneElsewhere(name) || std::find(posted.begin(), posted.end(), name) != posted.end()) {
            out.released.push_back(name);
        }
    }
    return out;
}

}  // namespace taluvar
