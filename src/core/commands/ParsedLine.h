#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/commands/Command.h"

namespace taluvar {

// A command line after cleaning, with its command or the reason it was refused.
struct ParsedLine {
    struct Rejected {
        std::string message;
        friend bool operator==(const Rejected&, const Rejected&) = default;
    };
    using Result = std::variant<Command, Rejected>;

    std::string raw;
    int64_t index = 0;
    Result result;

    [[nodiscard]] std::optional<Command> command() const {
        if (const auto* c = std::get_if<Command>(&result)) return *c;
        return std::nullopt;
    }

    friend bool operator==(const ParsedLine&, const ParsedLine&) = default;
};

}  // namespace taluvar
