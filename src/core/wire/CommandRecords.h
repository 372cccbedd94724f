#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/wire/Codec.h"
#include "core/wire/JSONValue.h"

namespace taluvar {

// One command from the brain: a line of the command language and its id.
struct WireCommand {
    // A point the brain attaches; carried along, the line's coordinates are acted on.
    struct Target {
        double x = 0;
        double y = 0;
        std::optional<uint32_t> display;

        static constexpr auto jsonFields() {
            return std::tuple{codec::field("x", &Target::x), codec::field("y", &Target::y),
                              codec::field("display", &Target::display)};
        }
        friend bool operator==(const Target&, const Target&) = default;
    };

    std::string cmd_id;
    std::string line;
    std::optional<Target> target;
    std::optional<std::string> mode;  // an input-mode text, not checked against the list
    std::optional<uint32_t> frame_seq;

    WireCommand() = default;
    WireCommand(std::string cmdID, std::string commandLine, std::optional<uint32_t> frameSeq = std::nullopt,
                std::optional<std::string> inputMode = std::nullopt)
        : cmd_id(std::move(cmdID)),
          line(std::move(commandLine)),
          mode(std::move(inputMode)),
          frame_seq(frameSeq) {}

    static constexpr auto jsonFields() {
        return std::tuple{
            codec::field("cmd_id", &WireCommand::cmd_id), codec::field("line", &WireCommand::line),
            codec::field("target", &WireCommand::target), codec::field("mode", &WireCommand::mode),
            codec::field("frame_seq", &WireCommand::frame_seq)};
    }
    friend bool operator==(const WireCommand&, const WireCommand&) = default;
};

// Payload of "computer.commands".
struct CommandsEvent {
    std::vector<WireCommand> cmds;
    std::optional<std::string> turn;
    std::optional<uint32_t> frame_seq;  // for every command without its own

    // The commands in order, each without a frame number given the batch's.
    [[nodiscard]] std::vector<WireCommand> commandsWithBatchFrame() const {
        std::vector<WireCommand> out = cmds;
        for (auto& command : out)
            if (!command.frame_seq) command.frame_seq = frame_seq;
        return out;
    }

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("cmds", &CommandsEvent::cmds),
                          codec::field("turn", &CommandsEvent::turn),
                          codec::field("frame_seq", &CommandsEvent::frame_seq)};
    }
    friend bool operator==(const CommandsEvent&, const CommandsEvent&) = default;
};

// The outcome of one command.
struct CommandResult {
    std::string cmd_id;
    bool ok = false;
    double at = 0;                     // session-clock seconds when its input was posted
    std::optional<std::string> error;  // a snake_case code, optionally ": " and detail
    std::optional<JSONValue> observed;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("cmd_id", &CommandResult::cmd_id),
                          codec::field("ok", &CommandResult::ok), codec::field("at", &CommandResult::at),
                          codec::field("error", &CommandResult::error),
                          codec::field("observed", &CommandResult::observed)};
    }
    friend bool operator==(const CommandResult&, const CommandResult&) = default;
};

// Payload of "computer.command.results".
struct CommandResults {
    std::vector<CommandResult> results;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("results", &CommandResults::results)};
    }
    friend bool operator==(const CommandResults&, const CommandResults&) = default;
};

// Why the client stopped working.
enum class NackScope { userInput, escape, permission };

constexpr std::array<std::pair<NackScope, std::string_view>, 3> enumStrings(NackScope) {
    return {{{NackScope::userInput, "user-input"},
             {NackScope::escape, "escape"},
             {NackScope::permission, "permission"}}};
}

[[nodiscard]] constexpr std::string_view rawValue(NackScope scope) {
    return codec::toString(scope);
}
// Exact, case-sensitive match of a raw value.
[[nodiscard]] constexpr std::optional<NackScope> nackScopeFromRaw(std::string_view raw) {
    return codec::fromString<NackScope>(raw);
}

// Payload of "computer.input.nack": what was dropped and released on a stop.
struct InputNack {
    NackScope scope = NackScope::escape;
    std::vector<std::string> cmd_ids;
    std::vector<std::string> released;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("scope", &InputNack::scope),
                          codec::field("cmd_ids", &InputNack::cmd_ids),
                          codec::field("released", &InputNack::released)};
    }
    friend bool operator==(const InputNack&, const InputNack&) = default;
};

}  // namespace taluvar
