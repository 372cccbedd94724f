#include "client/session/CommandPump.h"

#include "client/input/RecordingPoster.h"
#include "core/commands/CommandParser.h"

namespace taluvar {

namespace {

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

CommandPump::CommandPump(const SessionConfig& config, Executors executors, std::shared_ptr<SerialQueue> work,
                         std::shared_ptr<Scheduler> scheduler, Hooks hooks)
    : m_config(config),
      m_executors(std::move(executors)),
      m_work(std::move(work)),
      m_scheduler(std::move(scheduler)),
      m_hooks(std::move(hooks)) {}

void CommandPump::enqueue(std::vector<WireCommand> commands) {
    for (WireCommand& command : commands) m_queue.push_back(std::move(command));
    pump();
}

std::shared_ptr<Executor> CommandPump::backend(const WireCommand& command) const {
    if (m_stopped) return nullptr;
    if (command.mode == rawValue(InputMode::dryRun)) return m_executors.simulation;
    if (!command.mode || *command.mode != rawValue(m_config.mode)) return nullptr;
    if (m_config.mode == InputMode::drive && !m_config.driveConsent) return nullptr;
    return m_executors.session;
}

void CommandPump::pump() {
    if (m_inFlight || m_queue.empty()) return;
    WireCommand command = std::move(m_queue.front());
    m_queue.pop_front();
    m_inFlight = command;
    m_busy = true;

    std::shared_ptr<Executor> chosen = backend(command);
    if (!chosen) return finish(command, refusal("mode_unavailable"));
    const Generation generation = m_generation;

    std::optional<Mapping> mapping = m_hooks.mapping(command.frame_seq);

    std::optional<ParsedLine> parsed =
        CommandParser::parse(command.line, mapping ? std::optional(mapping->shotW) : std::nullopt,
                             mapping ? std::optional(mapping->shotH) : std::nullopt, 0);
    if (!parsed) return finish(command, refusal("bad_command: unparsed"));
    if (const auto* rejected = std::get_if<ParsedLine::Rejected>(&parsed->result))
        return finish(command, refusal("bad_command: " + rejected->message));
    Command parsedCommand = *parsed->command();

    if (const auto* wait = parsedCommand.as<Command::Wait>()) {
        (void)m_scheduler->after(
            std::chrono::milliseconds(wait->ms), [this, onMain = m_hooks.onMain, generation, command] {
                onMain([this, generation, command] {
                    if (m_generation != generation) return;
                    finish(command, ExecOutcome::done(ExecVia::noop, m_executors.clock->now()));
                });
            });
        return;
    }

    std::optional<Point> global;
    if (std::optional<PixelPoint> point = parsedCommand.point()) {
        if (m_hooks.stale(command.frame_seq, *point)) return finish(command, refusal("stale_target"));
        if (mapping) global = mapping->toGlobal(double(point->x), double(point->y));
    }

    if (global && m_hooks.fly &&
        m_hooks.fly(*global, [this, chosen, parsedCommand, mapping, command, generation] {
            run(chosen, parsedCommand, mapping, command, generation);
        })) {
        return;
    }
    run(std::move(chosen), std::move(parsedCommand), std::move(mapping), std::move(command), generation);
}

void CommandPump::run(std::shared_ptr<Executor> backend, Command command, std::optional<Mapping> mapping,
                      WireCommand wire, Generation generation) {
    // A halt during the flight has already reported this command.
    if (generation != m_generation) return;
    reached(CommandStage::handedToWork);
    // The block holds what execution needs, never the session, so the session
    // is always let go of on the main thread.
    m_work->async([this, backend = std::move(backend), executors = m_executors, onMain = m_hooks.onMain,
                   probe = m_hooks.probe, command = std::move(command), mapping = std::move(mapping),
                   wire = std::move(wire), generation] {
        if (probe) probe(CommandStage::executing);
        ExecOutcome outcome = [&] {
            try {
                return backend->execute(command, mapping);
            } catch (const std::exception& e) {
                return refusal(std::string("execution_failed: ") + e.what());
            }
        }();
        // Nothing reads a recording after the outcome; a long session must not keep them all.
        if (auto* recording = dynamic_cast<RecordingPoster*>(&backend->poster())) recording->clear();
        std::vector<std::string> held = executors.session->held().names();
        if (probe) probe(CommandStage::executed);
        // The pump is read only back on the main thread, while the session lives.
        onMain(
            [this, wire = std::move(wire), outcome = std::move(outcome), held = std::move(held), generation] {
                if (m_generation != generation) return;
                reached(CommandStage::returned);
                m_held = held;
                finish(wire, outcome);
            });
    });
}

void CommandPump::finish(const WireCommand& command, const ExecOutcome& outcome) {
    if (!m_inFlight || m_inFlight->cmd_id != command.cmd_id) return;
    m_inFlight.reset();
    m_busy = !m_queue.empty();
    m_hooks.finished(command, outcome);
    if (!m_queue.empty()) m_hooks.onMain([this] { pump(); });
}

CommandResult CommandPump::result(const WireCommand& command, const ExecOutcome& outcome) const {
    CommandResult result;
    result.cmd_id = command.cmd_id;
    result.ok = outcome.ok;
    result.error = outcome.error;
    result.at = outcome.postedAt.value_or(m_executors.clock->now());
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

std::optional<InputNack> CommandPump::halt(std::optional<NackScope> scope) {
    std::vector<std::string> ids;
    if (m_inFlight) ids.push_back(m_inFlight->cmd_id);
    for (const WireCommand& queued : m_queue) ids.push_back(queued.cmd_id);
    m_queue.clear();
    m_inFlight.reset();
    m_busy = false;
    ++m_generation;

    // After a command executing now has finished, so no release lands inside its events.
    Executor::Release release;
    try {
        m_work->sync([this, &release] {
            try {
                (void)m_executors.simulation->releaseAll();
            } catch (const std::exception&) {  // the twin posts nothing that could stay held
            }
            release = m_executors.session->releaseAll();
        });
    } catch (const std::exception& e) {
        release.error = e.what();
    }
    if (!release.failed.empty() || (release.error && release.released.empty())) {
        m_hooks.log("release failed: " + quotedList(release.failed) + ": " +
                    release.error.value_or("unknown error"));
    }
    const std::vector<std::string>& released = release.released;
    m_held.clear();

    if (!scope || (*scope != NackScope::escape && ids.empty() && released.empty())) return std::nullopt;
    m_hooks.log("nack " + std::string(rawValue(*scope)) + " cmds=" + quotedList(ids) +
                " released=" + quotedList(released));
    return InputNack{*scope, ids, released};
}

}  // namespace taluvar
