// The command pump and the halts of the client session.
#include "client/input/RecordingPoster.h"
#include "client/session/ClientSession.h"
#include "core/commands/CommandParser.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"
#include "core/wire/EventType.h"

namespace taluvar {

namespace {

constexpr size_t shownNoteLength = 40;

// A refusal of the session's own, its text as the brain reads it.
ExecOutcome refusal(std::string error) {
    ExecOutcome out;
    out.ok = false;
    out.error = std::move(error);
    return out;
}

// ["a", "b"]
std::string quotedList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += "\"" + items[i] + "\"";
    }
    return out + "]";
}

}  // namespace

std::shared_ptr<Executor> ClientSession::backend(const WireCommand& command) const {
    if (m_stopped) return nullptr;
    if (command.mode == rawValue(InputMode::dryRun)) return m_simulation;
    if (!command.mode || *command.mode != rawValue(m_config.mode)) return nullptr;
    if (m_config.mode == InputMode::drive && !m_config.driveConsent) return nullptr;
    return m_executor;
}

void ClientSession::pump() {
    if (m_inFlight || m_queue.empty()) return;
    WireCommand command = std::move(m_queue.front());
    m_queue.pop_front();
    m_inFlight = command;
    m_busy = true;

    std::shared_ptr<Executor> chosen = backend(command);
    if (!chosen) return finish(command, refusal("mode_unavailable"));
    const Generation generation = m_generation;

    std::optional<Mapping> mapping;
    if (command.frame_seq) {
        if (auto it = m_frames.find(*command.frame_seq); it != m_frames.end()) mapping = it->second;
    }
    if (!mapping) mapping = m_latest;

    std::optional<ParsedLine> parsed =
        CommandParser::parse(command.line, mapping ? std::optional(mapping->shotW) : std::nullopt,
                             mapping ? std::optional(mapping->shotH) : std::nullopt, 0);
    if (!parsed) return finish(command, refusal("bad_command: unparsed"));
    if (const auto* rejected = std::get_if<ParsedLine::Rejected>(&parsed->result))
        return finish(command, refusal("bad_command: " + rejected->message));
    Command parsedCommand = *parsed->command();

    if (const auto* wait = parsedCommand.as<Command::Wait>()) {
        std::weak_ptr<ClientSession> weak = weak_from_this();
        std::shared_ptr<MainThreadDispatcher> mainThread = m_services.mainThread;
        (void)m_services.scheduler->after(
            std::chrono::milliseconds(wait->ms), [weak, mainThread, generation, command] {
                mainThread->post([weak, generation, command] {
                    auto self = weak.lock();
                    if (!self || self->m_generation != generation) return;
                    self->finish(command, ExecOutcome::done(ExecVia::noop, self->m_clock->now()));
                });
            });
        return;
    }

    std::optional<Point> global;
    if (std::optional<PixelPoint> point = parsedCommand.point()) {
        if (m_history.isStale(command.frame_seq, m_clock->now(), FrameHistory::PixelPoint{point->x, point->y},
                              staleRadius)) {
            return finish(command, refusal("stale_target"));
        }
        if (mapping) global = mapping->toGlobal(double(point->x), double(point->y));
    }

    if (m_overlay && global && m_config.flyBeforeActing) {
        std::weak_ptr<ClientSession> weak = weak_from_this();
        m_overlay->fly(*global, [weak, chosen, parsedCommand, mapping, command, generation] {
            if (auto self = weak.lock()) self->run(chosen, parsedCommand, mapping, command, generation);
        });
        return;
    }
    run(std::move(chosen), std::move(parsedCommand), std::move(mapping), std::move(command), generation);
}

void ClientSession::run(std::shared_ptr<Executor> backend, Command command, std::optional<Mapping> mapping,
                        WireCommand wire, Generation generation) {
    // A halt during the flight has already reported this command.
    if (generation != m_generation) return;
    std::weak_ptr<ClientSession> weak = weak_from_this();
    // The block holds what execution needs, never the session, so the session
    // is always let go of on the main thread.
    m_work->async([backend = std::move(backend), executor = m_executor,
                   clocks = std::pair(m_clock, m_simulationClock), mainThread = m_services.mainThread,
                   command = std::move(command), mapping = std::move(mapping), wire = std::move(wire),
                   generation, weak] {
        ExecOutcome outcome = [&] {
            try {
                return backend->execute(command, mapping);
            } catch (const std::exception& e) {
                return refusal(std::string("execution_failed: ") + e.what());
            }
        }();
        // Nothing reads a recording after the outcome; a long session must not keep them all.
        if (auto* recording = dynamic_cast<RecordingPoster*>(&backend->poster())) recording->clear();
        std::vector<std::string> held = executor->held().names();
        mainThread->post(
            [weak, wire = std::move(wire), outcome = std::move(outcome), held = std::move(held), generation] {
                auto self = weak.lock();
                if (!self || self->m_generation != generation) return;
                self->m_held = held;
                self->finish(wire, outcome);
            });
    });
}

void ClientSession::finish(const WireCommand& command, const ExecOutcome& outcome) {
    if (!m_inFlight || m_inFlight->cmd_id != command.cmd_id) return;
    m_inFlight.reset();
    m_busy = !m_queue.empty();
    send(EventType::commandResults, CommandResults{{commandResult(command, outcome)}});
    if (outcome.localNote) {
        log("cmd " + command.cmd_id + ": " + *outcome.localNote);
        if (m_overlay) {
            m_overlay->showError(m_overlay->visibleToCapture()
                                     ? L("Blocked by another app")
                                     : unicode::prefixGraphemes(*outcome.localNote, shownNoteLength));
        }
    }
    m_events.commandDone(command, outcome);
    if (!m_queue.empty()) post([](ClientSession& self) { self.pump(); });
}

CommandResult ClientSession::commandResult(const WireCommand& command, const ExecOutcome& outcome) const {
    CommandResult result;
    result.cmd_id = command.cmd_id;
    result.ok = outcome.ok;
    result.error = outcome.error;
    result.at = outcome.postedAt.value_or(m_clock->now());
    JSONValue observed = outcome.observedJSON();
    if (m_config.mode == InputMode::dryRun && !outcome.planned.empty()) {
        JSONValue::Array planned;
        for (size_t i = 0; i < outcome.planned.size() && i < plannedShown; ++i)
            planned.emplace_back(outcome.planned[i].describe());
        observed.set("planned", JSONValue(std::move(planned)));
    }
    result.observed = std::move(observed);
    return result;
}

// ---- halts

void ClientSession::halt(std::optional<NackScope> scope) {
    std::vector<std::string> ids;
    if (m_inFlight) ids.push_back(m_inFlight->cmd_id);
    for (const WireCommand& queued : m_queue) ids.push_back(queued.cmd_id);
    m_queue.clear();
    if (scope == NackScope::escape) flushVoice();
    m_inFlight.reset();
    m_busy = false;
    ++m_generation;

    // After a command executing now has finished, so no release lands inside its events.
    Executor::Release release;
    try {
        m_work->sync([this, &release] {
            try {
                (void)m_simulation->releaseAll();
            } catch (const std::exception&) {  // the twin posts nothing that could stay held
            }
            release = m_executor->releaseAll();
        });
    } catch (const std::exception& e) {
        release.error = e.what();
    }
    if (!release.failed.empty() || (release.error && release.released.empty())) {
        log("release failed: " + quotedList(release.failed) + ": " + release.error.value_or("unknown error"));
    }
    const std::vector<std::string>& released = release.released;
    m_held.clear();

    if (!scope || (*scope != NackScope::escape && ids.empty() && released.empty())) return;
    send(EventType::inputNack, InputNack{*scope, ids, released});
    log("nack " + std::string(rawValue(*scope)) + " cmds=" + quotedList(ids) +
        " released=" + quotedList(released));
}

void ClientSession::decided(InputArbiter::Decision decision) {
    if (m_closed) return;
    switch (decision) {
        case InputArbiter::Decision::ignore:
            return;
        case InputArbiter::Decision::interrupt:
            halt(NackScope::userInput);
            return;
        case InputArbiter::Decision::killAll:
            halt(NackScope::escape);
            m_stopped = true;
            if (m_overlay) m_overlay->set(SessionOverlay::BuddyState::paused, L("Stopped"));
            m_events.userStopped();
            return;
    }
}

}  // namespace taluvar
