// Feeds arbitrary bytes to the command parser as one line, then checks what
// must hold for every result: a cleaned raw text that is valid UTF-8, the index
// copied, and accepted commands that stay within the language's limits and plan.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/commands/CommandParser.h"
#include "core/commands/EventPlanner.h"
#include "core/text/Unicode.h"

using namespace taluvar;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the screenshot size, the rest is the line.
    bool sized = data[0] & 1;
    std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
    std::optional<int64_t> width = sized ? std::optional<int64_t>(1440) : std::nullopt;
    std::optional<int64_t> height = sized ? std::optional<int64_t>(900) : std::nullopt;
    auto parsed = CommandParser::parse(line, width, height, 5);
    if (!parsed) return 0;
    check(parsed->index == 5);
    check(!parsed->raw.empty());
    check(unicode::isValidUtf8(parsed->raw));
    check(parsed->raw == CommandParser::clean(line));
    auto command = parsed->command();
    if (!command) {
        check(!std::get<ParsedLine::Rejected>(parsed->result).message.empty());
        return 0;
    }
    if (const auto* w = command->as<Command::Wait>()) check(w->ms >= 0 && w->ms <= CommandParser::maxWaitMs);
    if (const auto* c = command->as<Command::Click>()) check(c->count >= 1 && c->count <= 3);
    if (const auto* t = command->as<Command::Type>())
        check(!t->text.empty() && unicode::graphemeCount(t->text) <= 2000);
    if (auto p = command->point(); p && sized && !command->as<Command::Inspect>())
        check(p->x >= 0 && p->x < 1440 && p->y >= 0 && p->y < 900);
    HeldState held;
    Mapping mapping(1440, 900, DisplayGeometry{1, 0, 0, 1440, 900, 2});
    auto events = EventPlanner::plan(*command, mapping, held);
    for (const auto& e : events) check(!e.describe().empty());
    auto released = EventPlanner::releaseAll(held);
    check(held.isEmpty());
    return 0;
}
