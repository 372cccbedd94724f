#include "core/commands/LineParser.h"

#include <gtest/gtest.h>

namespace taluvar {
namespace {

using C = Command;
using Prose = std::vector<std::string>;

std::string rejection(const ParsedLine& line) {
    const auto* r = std::get_if<ParsedLine::Rejected>(&line.result);
    return r ? r->message : "<accepted>";
}

TEST(LineParserTest, LinesSplitAcrossPieces) {
    LineParser p(std::nullopt, std::nullopt);
    EXPECT_TRUE(p.feed("click 10 2").empty());
    EXPECT_EQ(p.buffer(), "click 10 2");
    auto lines = p.feed("0\nsay hi");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].command(), Command(C::Click{10, 20}));
    EXPECT_EQ(lines[0].index, 0);
    EXPECT_EQ(p.buffer(), "say hi");
    auto last = p.flush();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].command(), Command(C::Say{"hi"}));
    EXPECT_EQ(last[0].index, 1);
    EXPECT_EQ(p.buffer(), "");
    EXPECT_EQ(p.count(), 2);
}

TEST(LineParserTest, SeveralLinesProseAndRejections) {
    LineParser p(1440, 900);
    auto lines = p.feed("Let me check the screen.\n\n  \nclick 10\nclick 2000 5\nwait 5\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(rejection(lines[0]), "click needs X Y");
    EXPECT_EQ(rejection(lines[1]), "point 2000,5 outside screenshot");
    EXPECT_EQ(lines[2].command(), Command(C::Wait{5}));
    EXPECT_EQ((std::vector<int64_t>{lines[0].index, lines[1].index, lines[2].index}),
              (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(p.prose(), (Prose{"Let me check the screen."}));
    EXPECT_EQ(p.count(), 3);
    // The size may change between calls.
    p.width = std::nullopt;
    p.height = std::nullopt;
    lines = p.feed("click 2000 5\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].command(), Command(C::Click{2000, 5}));
    EXPECT_EQ(lines[0].index, 3);
}

TEST(LineParserTest, Fences) {
    LineParser p(std::nullopt, std::nullopt);
    auto lines = p.feed("```\n```bash\nclick 5 5\n```\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].command(), Command(C::Click{5, 5}));
    EXPECT_EQ(lines[0].index, 0);
    EXPECT_TRUE(p.prose().empty());

    lines = p.feed("```wait\n  ```click 3 4```\n````json-5\n```notes here\n```WAIT 7\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(rejection(lines[0]), "wait needs MS");
    EXPECT_EQ(lines[0].raw, "wait");
    EXPECT_EQ(lines[1].command(), Command(C::Click{3, 4}));
    EXPECT_EQ(lines[2].command(), Command(C::Wait{7}));
    EXPECT_EQ(p.prose(), (Prose{"```notes here"}));
}

TEST(LineParserTest, CarriageReturnLineFeedDoesNotEndALine) {
    LineParser p(std::nullopt, std::nullopt);
    EXPECT_TRUE(p.feed("click 1 2\r\nclick 3 4\r\n").empty());
    EXPECT_EQ(p.buffer(), "click 1 2\r\nclick 3 4\r\n");
    // Also when CR and LF arrive in separate pieces.
    LineParser split(std::nullopt, std::nullopt);
    EXPECT_TRUE(split.feed("say a\r").empty());
    EXPECT_TRUE(split.feed("\nsay b").empty());
    EXPECT_EQ(split.buffer(), "say a\r\nsay b");
    // A line feed of its own after it ends the line that holds the CR LF.
    auto lines = split.feed("\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].command(), Command(C::Say{"a\r\nsay b"}));
    auto flushed = p.flush();
    ASSERT_EQ(flushed.size(), 1u);
    EXPECT_EQ(p.buffer(), "");
}

TEST(LineParserTest, FlushOfBlankBufferAndReuse) {
    LineParser p(std::nullopt, std::nullopt);
    (void)p.feed("   \t");
    EXPECT_TRUE(p.flush().empty());
    EXPECT_EQ(p.buffer(), "");
    EXPECT_TRUE(p.flush().empty());
    (void)p.feed("Thinking aloud");
    EXPECT_TRUE(p.flush().empty());
    EXPECT_EQ(p.prose(), (Prose{"Thinking aloud"}));
    auto lines = p.feed("done\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].index, 0);
    EXPECT_EQ(p.count(), 1);
}

TEST(LineParserTest, ByteAtATimeGivesTheSameLines) {
    const std::string stream =
        "Plan:\n1. click(412, 300);\n```bash\npress cmd+shift+t\n```\ntype '\u00E9t\u00E9 \U0001F600'\r\n"
        "say hi\nwait 99999\n  - done  ";
    LineParser whole(1440, 900);
    auto expected = whole.feed(stream);
    for (auto& l : whole.flush()) expected.push_back(l);
    LineParser bytes(1440, 900);
    std::vector<ParsedLine> got;
    for (char c : stream)
        for (auto& l : bytes.feed(std::string_view(&c, 1))) got.push_back(l);
    for (auto& l : bytes.flush()) got.push_back(l);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(bytes.prose(), whole.prose());
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got.back().command(), Command(C::Done{""}));
}

}  // namespace
}  // namespace taluvar
