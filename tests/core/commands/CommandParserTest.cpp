#include "core/commands/CommandParser.h"

#include <gtest/gtest.h>

#include "core/wire/JSONError.h"
#include "core/wire/JSONValue.h"

namespace taluvar {
namespace {

using C = Command;
using Size = std::optional<std::pair<int64_t, int64_t>>;
const Size kNone = std::nullopt;
const Size kShot = std::pair<int64_t, int64_t>{1440, 900};

std::string show(const std::optional<ParsedLine>& line) {
    if (!line) return "prose";
    if (const auto* r = std::get_if<ParsedLine::Rejected>(&line->result))
        return "rejected '" + r->message + "'";
    return "command " + std::string(line->command()->verb()) + " raw '" + line->raw + "'";
}

std::optional<ParsedLine> parseWith(const std::string& line, const Size& size, int64_t index = 0) {
    if (size) return CommandParser::parse(line, size->first, size->second, index);
    return CommandParser::parse(line, std::nullopt, std::nullopt, index);
}

struct Accepted {
    std::string line;
    Size size;
    Command command;
};

TEST(CommandParserTest, AcceptsCommands) {
    const Accepted cases[] = {
        {"1. click 10 20", kNone, C::Click{10, 20}},
        {"- say hi", kNone, C::Say{"hi"}},
        {"Click 10 20", kNone, C::Click{10, 20}},
        {"CLICK 10 20", kNone, C::Click{10, 20}},
        {"Type 'hello'", kShot, C::Type{"hello"}},
        {"type hello", kShot, C::Type{"hello"}},
        {"done", kShot, C::Done{""}},
        {"click 10 20 right x2", kNone, C::Click{10, 20, MouseButton::right, 2}},
        {"click 10 20 x2 middle X3", kNone, C::Click{10, 20, MouseButton::middle, 3}},
        {"rightclick 5 5", kNone, C::Click{5, 5, MouseButton::right, 1}},
        {"right_click 5 5 x1", kNone, C::Click{5, 5, MouseButton::right, 1}},
        {"rightclick 5 5 left", kNone, C::Click{5, 5, MouseButton::left, 1}},
        {"doubleclick 3 4", kNone, C::Double{3, 4}},
        {"dblclick 3,4", kNone, C::Double{3, 4}},
        {"double_click 3 4", kNone, C::Double{3, 4}},
        {"DoubleClick 3 4", kNone, C::Double{3, 4}},
        {"keypress tab", kShot, C::Press{{"tab"}}},
        {"say:", kShot, C::Say{""}},
        {"type: 'x y'", kShot, C::Type{"x y"}},
        {"task   add  two  spaces", kShot, C::TaskAdd{"two  spaces"}},
        {"task done -0", kShot, C::TaskDone{0}},
        {"hover 7 8 extra", kNone, C::Move{7, 8}},
        {"mouse_move\t7,\t8", kNone, C::Move{7, 8}},
        {"click 10.5 20", kNone, C::Click{10, 20}},
        {"click 11.5 20", kNone, C::Click{12, 20}},
        {"click 10.51 20.49", kNone, C::Click{11, 20}},
        {"click 1439 899", kShot, C::Click{1439, 899}},
        {"click 5000 10", kNone, C::Click{5000, 10}},
        {"click 412,300", kNone, C::Click{412, 300}},
        {"move -0.4 3", kNone, C::Move{0, 3}},
        {"open :x", kShot, C::Open{"x"}},
        {"drag 1 2 3 4", kShot, C::Drag{1, 2, 3, 4}},
        {"scroll 10 10 0 -99999", kShot, C::Scroll{10, 10, 0, -99999}},
        {"inspect 5000 5000 10 10", kShot, C::Inspect{5000, 5000, 10, 10}},
        {"inspect -5 -5 1 1", kShot, C::Inspect{-5, -5, 1, 1}},
        {"wait 0", kShot, C::Wait{0}},
        {"wait 10000", kShot, C::Wait{10000}},
        {"wait 2.5", kShot, C::Wait{2}},
        {"sleep 300", kShot, C::Wait{300}},
        {"press cmd + shift + t", kShot, C::Press{{"cmd", "shift", "t"}}},
        {"press cmd c", kShot, C::Press{{"cmd"}}},
        {"key Enter", kShot, C::Press{{"return"}}},
        {"hotkey ctrl+alt+del", kShot, C::Press{{"control", "option", "forwarddelete"}}},
        {"press cmd++", kShot, C::Press{{"cmd", "="}}},
        {"hold mouse", kShot, C::HoldMouse{MouseButton::left}},
        {"hold mouse middle", kShot, C::HoldMouse{MouseButton::middle}},
        {"hold MOUSE Right", kShot, C::HoldMouse{MouseButton::right}},
        {"release mouse left", kShot, C::ReleaseMouse{}},
        {"release all", kShot, C::Release{"all"}},
        {"release ALL", kShot, C::Release{"all"}},
        {"hold Shift", kShot, C::Hold{"shift"}},
        {"release esc now", kShot, C::Release{"escape"}},
        {"say: hello there", kShot, C::Say{"hello there"}},
        {"say 'it\\'s fine'", kShot, C::Say{"it's fine"}},
        {"note \"a\\tb\\\\c\\q\"", kShot, C::Note{"a\tb\\c\\q"}},
        {"note \"line\\nbreak\"", kShot, C::Note{"line\nbreak"}},
        {"note line\\nbreak", kShot, C::Note{"line\\nbreak"}},
        {"note 'trailing\\'", kShot, C::Note{"trailing\\"}},
        {"note ''", kShot, C::Note{""}},
        {"note '", kShot, C::Note{"'"}},
        {"note 'mixed\"", kShot, C::Note{"'mixed\""}},
        {"say \u201Ccurly\u201D", kShot, C::Say{"curly"}},
        {"say \u2018single\u2019", kShot, C::Say{"single"}},
        {"finish All set", kShot, C::Done{"All set"}},
        {"open Safari", kShot, C::Open{"Safari"}},
        {"launch example.com", kShot, C::Open{"example.com"}},
        {"open 'Google Chrome'", kShot, C::Open{"Google Chrome"}},
        {"open https://example.com/a?b=c", kShot, C::Open{"https://example.com/a?b=c"}},
        {"open HTTP://example.com", kShot, C::Open{"HTTP://example.com"}},
        {"open 'Notes \\n'", kShot, C::Open{"Notes"}},
        {"open my file: draft", kShot, C::Open{"my file: draft"}},
        {"quit Safari", kShot, C::Quit{"Safari"}},
        {"closeapp 'Preview'", kShot, C::Quit{"Preview"}},
        {"write hi", kShot, C::Type{"hi"}},
        {"task add Write the report", kShot, C::TaskAdd{"Write the report"}},
        {"task ADD 'quoted text'", kShot, C::TaskAdd{"quoted text"}},
        {"task done 3", kShot, C::TaskDone{3}},
        {"task done \"3\"", kShot, C::TaskDone{3}},
        {"task activate +2", kShot, C::TaskActivate{2}},
        {"task activate   9223372036854775807", kShot, C::TaskActivate{INT64_MAX}},
        {"click(412, 300);", kNone, C::Click{412, 300}},
        {"*> click 1 2", kNone, C::Click{1, 2}},
        {"`click 1 2`", kNone, C::Click{1, 2}},
        {"\u2022 wait 5", kNone, C::Wait{5}},
        {"12) wait 5", kNone, C::Wait{5}},
    };
    for (const auto& c : cases) {
        auto parsed = parseWith(c.line, c.size, 7);
        ASSERT_TRUE(parsed.has_value()) << c.line;
        EXPECT_EQ(parsed->index, 7);
        EXPECT_EQ(parsed->command(), c.command) << c.line << " gave " << show(parsed);
    }
}

struct Refused {
    std::string line;
    Size size;
    std::string message;
};

TEST(CommandParserTest, RejectsWithExactMessages) {
    const Refused cases[] = {
        {"quit", kShot, "quit needs an app name"},
        {"quit '  '", kShot, "quit needs an app name"},
        {"click 10", kShot, "click needs X Y"},
        {"click 1e3 20", kNone, "click needs X Y"},
        {"click 10 +20", kNone, "click needs X Y"},
        {"click 10 20.", kNone, "click needs X Y"},
        {"hover 10", kNone, "move needs X Y"},
        {"move 3000000000 1", kNone, "move needs X Y"},
        {"move 2147483647.6 1", kNone, "move needs X Y"},
        {"doubleclick -1", kNone, "double needs X Y"},
        {"drag the file", kShot, "drag needs X1 Y1 X2 Y2"},
        {"drag", kShot, "drag needs X1 Y1 X2 Y2"},
        {"drag 1 2 1440 3", kShot, "drag point outside screenshot"},
        {"drag -1 2 3 3", kNone, "drag point outside screenshot"},
        {"scroll down", kShot, "scroll needs X Y DX DY"},
        {"scroll 10 900 0 5", kShot, "scroll point outside screenshot"},
        {"click 10 20 x4", kNone, "click count must be 1-3"},
        {"click 10 20 x0", kNone, "click count must be 1-3"},
        {"click 10 20 x3 x9", kNone, "click count must be 1-3"},
        {"click 10 20 twice", kNone, "unknown click option 'twice'"},
        {"click 10 20 Twice x2", kNone, "unknown click option 'Twice'"},
        {"click 10 20 x99999999999999999999", kNone, "unknown click option 'x99999999999999999999'"},
        {"click 10 20 x", kNone, "unknown click option 'x'"},
        {"click 1440 10", kShot, "point 1440,10 outside screenshot"},
        {"click 10 900", kShot, "point 10,900 outside screenshot"},
        {"click -1 10", kShot, "point -1,10 outside screenshot"},
        {"click -1 10", kNone, "point -1,10 outside screenshot"},
        {"inspect 0 0 0 10", kShot, "inspect needs positive W H"},
        {"inspect 0 0", kShot, "inspect needs X Y W H"},
        {"wait 10001", kShot, "wait must be 0-10000 ms"},
        {"wait -5", kShot, "wait must be 0-10000 ms"},
        {"wait", kShot, "wait needs MS"},
        {"sleep a while", kShot, "wait needs MS"},
        {"press", kShot, "press needs KEY[+KEY]"},
        {"press cmd+hyper", kShot, "unknown key in 'cmd+hyper'"},
        {"press cmd + ", kShot, "unknown key in 'cmd +'"},
        {"press hyper key", kShot, "unknown key in 'hyper key'"},
        {"hold", kShot, "hold needs KEY"},
        {"release", kShot, "release needs KEY"},
        {"hold mouse side", kShot, "unknown mouse button 'side'"},
        {"hold mouse Side", kShot, "unknown mouse button 'Side'"},
        {"hold all", kShot, "unknown key 'all'"},
        {"hold Hyper", kShot, "unknown key 'Hyper'"},
        {"type", kShot, "type needs text"},
        {"type ''", kShot, "type needs text"},
        {"open", kShot, "open needs an app name or https URL"},
        {"open ' '", kShot, "open needs an app name or https URL"},
        {"open localhost:8080", kShot, "open only allows app names or http/https URLs"},
        {"open Notes: today", kShot, "open only allows app names or http/https URLs"},
        {"open ' :x'", kShot, "open only allows app names or http/https URLs"},
        {"open file:///etc/passwd", kShot, "open only allows app names or http/https URLs"},
        {"open javascript:alert(1)", kShot, "open only allows app names or http/https URLs"},
        {"open x-apple.systempreferences:com.apple", kShot, "open only allows app names or http/https URLs"},
        {"task done '3'", kShot, "task done needs a numeric ID"},
        {"task done -1", kShot, "task done needs a numeric ID"},
        {"task done x", kShot, "task done needs a numeric ID"},
        {"task done", kShot, "task done needs a numeric ID"},
        {"task activate 99999999999999999999", kShot, "task activate needs a numeric ID"},
        {"task Activate 1.5", kShot, "task activate needs a numeric ID"},
        {"task add", kShot, "task add needs text"},
        {"task add ''", kShot, "task add needs text"},
        {"task finish 2", kShot, "task needs add|activate|done"},
        {"task", kShot, "task needs add|activate|done"},
        {"task add\tx", kShot, "task needs add|activate|done"},
    };
    for (const auto& c : cases) {
        auto parsed = parseWith(c.line, c.size);
        ParsedLine::Rejected expected{c.message};
        ASSERT_TRUE(parsed.has_value()) << c.line;
        const auto* rejected = std::get_if<ParsedLine::Rejected>(&parsed->result);
        EXPECT_TRUE(rejected && *rejected == expected) << c.line << " gave " << show(parsed);
        EXPECT_FALSE(parsed->command().has_value());
    }
}

TEST(CommandParserTest, RecognisesProse) {
    const char* cases[] = {
        "",
        "   \t ",
        "# Plan",
        "// comment",
        "Let me look at the screen.",
        "Type hello",
        "Done.",
        "Say: 'hi'",
        "Open the settings",
        "h264 is a codec",
        "x2",
        "mp3",
        "click here",
        "click",
        "move the window",
        "double",
        "click\u00BD 3",  // a vulgar fraction is a numeral
        "click\u0663 3",  // Arabic-Indic digit three
        "123",
        "- ",
        "_",
        "* > click 1 2",
        "doubleclick -",
        "clicks 10 20",
        "\u201CType hello\u201D",
        "\"click 10 20\"",
        "```",
        "```bash",
    };
    for (const char* line : cases) {
        EXPECT_FALSE(parseWith(line, kShot).has_value()) << line << " gave " << show(parseWith(line, kShot));
        EXPECT_FALSE(parseWith(line, kNone).has_value()) << line;
    }
}

TEST(CommandParserTest, RawIsTheCleanedLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"1. click 10 20", "click 10 20"},
        {"click(412, 300);", "click 412, 300"},
        {"  - say hi  ", "say hi"},
        {"`wait 5`", "wait 5"},
        {"``` click 1 2 ```", "click 1 2"},
        {"say \u201Chi\u201D", "say \"hi\""},
        {"note(a(b)c) ;", "note a(b)c"},
        {"press(cmd+c)\r\n", "press cmd+c"},
        {"2)  done", "done"},
    };
    for (const auto& [line, raw] : cases) {
        auto parsed = parseWith(line, kNone);
        ASSERT_TRUE(parsed.has_value()) << line;
        EXPECT_EQ(parsed->raw, raw) << line;
    }
}

TEST(CommandParserTest, CleanRemovesOneMarkerAndUnwrapsCallsOnlyWhenWhole) {
    EXPECT_EQ(CommandParser::clean("- - say hi"), "- say hi");  // one marker only
    EXPECT_EQ(CommandParser::clean("1. 2. wait"), "2. wait");
    EXPECT_EQ(CommandParser::clean("1.wait"), "1.wait");  // a numbered marker needs a space
    EXPECT_EQ(CommandParser::clean("click(1, 2) now"), "click(1, 2) now");
    EXPECT_EQ(CommandParser::clean("click(1,\n2)"), "click(1,\n2)");
    EXPECT_EQ(CommandParser::clean("f()"), "f ");
    EXPECT_EQ(CommandParser::clean("\u201Equote\u201C"), "\"quote\"");
    EXPECT_EQ(CommandParser::clean("say \xFF"), "say \uFFFD");
}

TEST(CommandParserTest, TypeLengthCountsCharacters) {
    std::string text(2000, 'a');
    EXPECT_EQ(parseWith("type '" + text + "'", kNone)->command(), Command(C::Type{text}));
    auto longer = parseWith("type '" + text + "a'", kNone);
    EXPECT_EQ(std::get<ParsedLine::Rejected>(longer->result).message, "type text longer than 2000 chars");
    EXPECT_FALSE(parseWith("type " + text + "a", kNone)->command().has_value());
    // A family emoji is one character of several code points.
    std::string family;
    for (int i = 0; i < 2000; ++i) family += "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    EXPECT_TRUE(parseWith("type '" + family + "'", kNone)->command().has_value());
}

TEST(CommandParserTest, OpenAndQuitTargetLimits) {
    auto message = [](const std::string& line) {
        auto parsed = parseWith(line, kNone);
        if (!parsed) return std::string("prose");
        const auto* r = std::get_if<ParsedLine::Rejected>(&parsed->result);
        return r ? r->message : std::string("accepted");
    };
    // Characters, not bytes: an accented letter is two bytes.
    std::string accented;
    for (int i = 0; i < 300; ++i) accented += "\u00E9";
    EXPECT_EQ(message("open '" + accented + "'"), "accepted");
    EXPECT_EQ(message("open '" + accented + "e'"), "open needs an app name or https URL");
    EXPECT_EQ(message("open " + std::string(301, 'a')), "open needs an app name or https URL");
    EXPECT_EQ(message("quit " + std::string(200, 'q')), "accepted");
    EXPECT_EQ(message("quit " + std::string(201, 'q')), "quit needs an app name");
    // The limit applies to the target after trimming.
    EXPECT_EQ(message("quit '  " + std::string(200, 'q') + "  '"), "accepted");
}

TEST(CommandParserTest, UnquoteWorksOnCharacters) {
    // A quote carrying a combining mark is not a quote character.
    EXPECT_EQ(CommandParser::unquote("'abc'\u0301"), "'abc'\u0301");
    EXPECT_EQ(CommandParser::unquote("  'abc'  "), "abc");
    // A backslash before an accented letter keeps both.
    EXPECT_EQ(CommandParser::unquote("'\\n\u0303'"), "\\n\u0303");
    EXPECT_EQ(CommandParser::unquote("'a\\\\b'"), "a\\b");
}

TEST(CommandParserTest, NumsRoundsHalvesToEven) {
    using P = std::vector<std::string>;
    EXPECT_EQ(CommandParser::nums(P{"10.5", "11.5", "-2.5", "-3.5", "0.5"}, 5),
              (std::vector<int64_t>{10, 12, -2, -4, 0}));
    EXPECT_EQ(CommandParser::nums(P{"-2147483648", "2147483647", "junk"}, 2),
              (std::vector<int64_t>{-2147483648LL, 2147483647LL}));
    EXPECT_FALSE(CommandParser::nums(P{"1"}, 2).has_value());
    EXPECT_FALSE(CommandParser::nums(P{"1", "\u0663"}, 2).has_value());
    EXPECT_FALSE(CommandParser::nums(P{"-2147483649", "1"}, 2).has_value());
    EXPECT_FALSE(CommandParser::nums(P{".5"}, 1).has_value());
}

TEST(CommandParserTest, ForeignDigitsLookLikeNumbers) {
    // The first part looks like a number, so the line is a refused command, not prose.
    auto parsed = parseWith("move \u0663 4", kNone);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(std::get<ParsedLine::Rejected>(parsed->result).message, "move needs X Y");
}

TEST(CommandParserTest, CommandOperations) {
    EXPECT_EQ(Command(C::HoldMouse{MouseButton::left}).verb(), "hold");
    EXPECT_EQ(Command(C::ReleaseMouse{}).verb(), "release");
    EXPECT_EQ(Command(C::TaskDone{1}).verb(), "task");
    EXPECT_TRUE(Command(C::HoldMouse{}).isMutating());
    EXPECT_TRUE(Command(C::Hold{"a"}).isMutating());
    EXPECT_TRUE(Command(C::Open{"x"}).isMutating());
    EXPECT_FALSE(Command(C::Release{"a"}).isMutating());
    EXPECT_FALSE(Command(C::ReleaseMouse{}).isMutating());
    EXPECT_FALSE(Command(C::Move{1, 2}).isMutating());
    EXPECT_FALSE(Command(C::Wait{1}).isMutating());
    EXPECT_FALSE(Command(C::Inspect{0, 0, 1, 1}).isMutating());
    EXPECT_EQ(Command(C::Drag{1, 2, 3, 4}).point(), (PixelPoint{1, 2}));
    EXPECT_EQ(Command(C::Inspect{-5, 10, 5, 3}).point(), (PixelPoint{-3, 11}));
    EXPECT_EQ(Command(C::Scroll{7, 8, 0, 1}).point(), (PixelPoint{7, 8}));
    EXPECT_FALSE(Command(C::Type{"x"}).point().has_value());
    EXPECT_NE(Command(C::Click{1, 2, MouseButton::left, 1}), Command(C::Click{1, 2, MouseButton::left, 2}));
    EXPECT_NE(Command(C::Double{1, 2}), Command(C::Click{1, 2, MouseButton::left, 2}));
}

TEST(MouseButtonTest, RawValuesAndJSON) {
    EXPECT_EQ(JSONValue::from(MouseButton::middle), JSONValue::parse(R"("middle")"));
    EXPECT_EQ(JSONValue::parse(R"("right")").decode<MouseButton>(), MouseButton::right);
    EXPECT_THROW((void)JSONValue::parse(R"("Right")").decode<MouseButton>(), JSONError);
    EXPECT_EQ(mouseButton("left"), MouseButton::left);
    EXPECT_FALSE(mouseButton("LEFT").has_value());
}

TEST(CommandParserTest, Tables) {
    EXPECT_EQ(CommandParser::verbs().size(), 17u);
    EXPECT_EQ(CommandParser::stringVerbs().size(), 6u);
    EXPECT_EQ(CommandParser::verbAliases().size(), 15u);
    for (const auto& [alias, verb] : CommandParser::verbAliases())
        EXPECT_TRUE(CommandParser::verbs().contains(verb));
}

}  // namespace
}  // namespace taluvar
