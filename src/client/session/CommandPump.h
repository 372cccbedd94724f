#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/act/CommandProbe.h"
#include "client/act/Executor.h"
#include "client/runtime/Scheduler.h"
#include "client/runtime/SerialQueue.h"
#include "client/session/SessionConfig.h"
#include "core/commands/Command.h"
#include "core/wire/CommandRecords.h"
#include "core/wire/Mapping.h"
#include "core/wire/SessionClock.h"
#include "core/wire/StatusRecords.h"

namespace taluvar {

// Runs the brain's commands one at a time, in order, on the execution queue,
// through the session's executor or its dry-run twin; a halt drops what
// waits, forgets what runs and lets go of everything held. Main thread only;
// the executors run on the execution queue.
class CommandPump {
  public:
    static constexpr int64_t staleRadius = 48;
    static constexpr size_t plannedShown = 12;

    struct Executors {
        std::shared_ptr<Executor> session;     // in the session's mode
        std::shared_ptr<Executor> simulation;  // the dry-run twin
        // The clocks they keep time by, the session's and the twin's own.
        std::shared_ptr<SessionClock> clock;
        std::shared_ptr<SessionClock> simulationClock;
    };

    // What the pump asks of the session around it.
    struct Hooks {
        // Runs work on the main thread while the session lives; from any thread.
        std::function<void(std::function<void()>)> onMain;
        // A frame's mapping, else the latest one.
        std::function<std::optional<Mapping>(std::optional<uint32_t> frameSeq)> mapping;
        // Whether the screen changed near a point of a frame since it was sent.
        std::function<bool(std::optional<uint32_t> frameSeq, PixelPoint point)> stale;
        // Flies the buddy to a point and then runs the rest; false: no flight.
        std::function<bool(Point to, std::function<void()> then)> fly;
        std::function<void(const WireCommand&, const ExecOutcome&)> finished;
        std::function<void(const std::string&)> log;
        // Told where a command is on its trip; from the main thread and the execution queue.
        CommandProbe probe;
    };

    CommandPump(const SessionConfig& config, Executors executors, std::shared_ptr<SerialQueue> work,
                std::shared_ptr<Scheduler> scheduler, Hooks hooks);

    [[nodiscard]] const Executor& executor() const { return *m_executors.session; }
    // A command in flight or waiting.
    [[nodiscard]] bool busy() const { return m_busy; }
    // Stopped, every command is refused until resumed.
    [[nodiscard]] bool stopped() const { return m_stopped; }
    void setStopped(bool stopped) { m_stopped = stopped; }
    // What the session's executor held after its last command.
    [[nodiscard]] const std::vector<std::string>& held() const { return m_held; }

    void enqueue(std::vector<WireCommand> commands);
    // The nack to send for a halt of this scope, if any; none: a silent halt.
    [[nodiscard]] std::optional<InputNack> halt(std::optional<NackScope> scope);
    [[nodiscard]] CommandResult result(const WireCommand& command, const ExecOutcome& outcome) const;

  private:
    using Generation = uint64_t;

    void pump();
    [[nodiscard]] std::shared_ptr<Executor> backend(const WireCommand& command) const;
    void run(std::shared_ptr<Executor> backend, Command command, std::optional<Mapping> mapping,
             WireCommand wire, Generation generation);
    void finish(const WireCommand& command, const ExecOutcome& outcome);
    void reached(CommandStage stage) const {
        if (m_hooks.probe) m_hooks.probe(stage);
    }

    const SessionConfig& m_config;
    Executors m_executors;
    std::shared_ptr<SerialQueue> m_work;
    std::shared_ptr<Scheduler> m_scheduler;
    Hooks m_hooks;
    std::deque<WireCommand> m_queue;
    std::optional<WireCommand> m_inFlight;
    // Work that comes back under an older generation was halted meanwhile.
    Generation m_generation = 1;
    bool m_busy = false;
    bool m_stopped = false;
    // Read here instead of the executor, which belongs to the execution queue.
    std::vector<std::string> m_held;
};

}  // namespace taluvar
