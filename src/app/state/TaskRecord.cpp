#include "app/state/TaskRecord.h"

#include <variant>

#include "core/commands/CommandParser.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

double Step::totalMs() const {
    double total = 0;
    for (const auto& part : {see, send, think, act, app, check})
        if (part) total += *part;
    return total;
}

std::string Step::words(std::string_view line) {
    std::optional<ParsedLine> parsed = CommandParser::parse(line, std::nullopt, std::nullopt, 0);
    std::optional<Command> command = parsed ? parsed->command() : std::nullopt;
    if (!command) return std::string(line);
    return std::visit(
        [&](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Command::Move>) {
                return L("Moved");
            } else if constexpr (std::is_same_v<C, Command::Click>) {
                return L("Clicked");
            } else if constexpr (std::is_same_v<C, Command::Double>) {
                return L("Double-clicked");
            } else if constexpr (std::is_same_v<C, Command::Drag>) {
                return L("Dragged");
            } else if constexpr (std::is_same_v<C, Command::Scroll>) {
                return L("Scrolled");
            } else if constexpr (std::is_same_v<C, Command::Type>) {
                return L("Typed “%@”", c.text);
            } else if constexpr (std::is_same_v<C, Command::Press>) {
                std::string keys;
                for (const auto& key : c.keys) keys += (keys.empty() ? "" : "+") + key;
                return L("Pressed %@", keys);
            } else if constexpr (std::is_same_v<C, Command::Wait>) {
                return L("Waited %lld ms", c.ms);
            } else if constexpr (std::is_same_v<C, Command::Inspect>) {
                return L("Looked closer");
            } else if constexpr (std::is_same_v<C, Command::Say>) {
                return L("Said “%@”", c.text);
            } else if constexpr (std::is_same_v<C, Command::Done>) {
                return c.text.empty() ? L("Done") : c.text;
            } else if constexpr (std::is_same_v<C, Command::Open>) {
                return L("Opened “%@”", c.target);
            } else if constexpr (std::is_same_v<C, Command::Quit>) {
                return L("Quit “%@”", c.target);
            } else {
                return std::string(line);
            }
        },
        command->value);
}

}  // namespace taluvar
