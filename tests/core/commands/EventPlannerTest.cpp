#include "core/commands/EventPlanner.h"

#include <gtest/gtest.h>

#include <clocale>

#include "core/commands/CommandParser.h"
#include "core/text/Unicode.h"

namespace taluvar {
namespace {

using C = Command;
using Lines = std::vector<std::string>;

// One point per pixel on a display at the origin, so pixel p maps to p + 0.5.
const std::optional<Mapping> kMapping = Mapping(1440, 900, DisplayGeometry{1, 0, 0, 1440, 900, 2});

Lines describe(const std::vector<OSEvent>& events) {
    Lines out;
    for (const auto& e : events) out.push_back(e.describe());
    return out;
}

Lines planned(const Command& command, HeldState& held, const std::optional<Mapping>& mapping = kMapping) {
    return describe(EventPlanner::plan(command, mapping, held));
}

TEST(OSEventTest, DescribeFormats) {
    using K = OSEvent::Kind;
    const std::pair<OSEvent, const char*> cases[] = {
        {OSEvent(K::mouseMove, 512, 300.5), "mouse_move(512.0,300.5)"},
        {OSEvent(K::mouseDown, 512, 300.5, MouseButton::left, 2, std::nullopt, 0x100000),
         "mouse_down(512.0,300.5) left n=2 flags=0x100000"},
        {OSEvent(K::mouseUp, std::nullopt, std::nullopt, MouseButton::right), "mouse_up(cursor) right"},
        {OSEvent(K::mouseUp, 5, std::nullopt, MouseButton::middle, 1), "mouse_up(cursor) middle"},
        {OSEvent(K::mouseDrag, -3.25, 1e6, MouseButton::left, 3), "mouse_drag(-3.2,1000000.0) left"},
        {OSEvent(K::keyDown, std::nullopt, std::nullopt, MouseButton::left, 1, "cmd", 0x100000),
         "key_down(cmd=0x37) flags=0x100000"},
        {OSEvent(K::keyUp, std::nullopt, std::nullopt, MouseButton::left, 1, "a"), "key_up(a=0x00)"},
        {OSEvent(K::keyUp, std::nullopt, std::nullopt, MouseButton::left, 1, "forwarddelete"),
         "key_up(forwarddelete=0x75)"},
        {OSEvent(K::keyUp, std::nullopt, std::nullopt, MouseButton::left, 1, "hyper"), "key_up(hyper=0x00)"},
        {OSEvent(K::keyDown), "key_down(?=0x00)"},
        {OSEvent(K::scroll, 10, 20, MouseButton::left, 1, std::nullopt, 0x20000, std::nullopt, 0, -3),
         "scroll(10.0,20.0 dx=0 dy=-3)"},
        {OSEvent(K::scroll), "scroll(0.0,0.0 dx=0 dy=0)"},
        {OSEvent(K::unicode, std::nullopt, std::nullopt, MouseButton::left, 1, std::nullopt, 0x20000, "hi"),
         "unicode(\"hi\")"},
        {OSEvent(K::unicode), "unicode(\"\")"},
        {OSEvent(K::sleep, std::nullopt, std::nullopt, MouseButton::left, 1, std::nullopt, 0, std::nullopt, 0,
                 0, 50),
         "sleep(50ms)"},
    };
    for (const auto& [event, text] : cases) EXPECT_EQ(event.describe(), text);
}

TEST(OSEventTest, DescribeCutsTextAtFortyCharacters) {
    using K = OSEvent::Kind;
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "\u00E9";
    auto unicode = [](std::string t) {
        return OSEvent(K::unicode, std::nullopt, std::nullopt, MouseButton::left, 1, std::nullopt, 0,
                       std::move(t));
    };
    EXPECT_EQ(unicode(forty).describe(), "unicode(\"" + forty + "\")");
    EXPECT_EQ(unicode(forty + "\U0001F44D\U0001F3FD").describe(), "unicode(\"" + forty + "...\")");
}

TEST(OSEventTest, DescribeIgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (!std::setlocale(LC_NUMERIC, name)) continue;
        EXPECT_EQ(OSEvent(OSEvent::Kind::mouseMove, 1.25, 2).describe(), "mouse_move(1.2,2.0)") << name;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(OSEventTest, KeyCodeIsDerivedAndKindsRoundTrip) {
    OSEvent e(OSEvent::Kind::keyDown, std::nullopt, std::nullopt, MouseButton::left, 1, "escape");
    EXPECT_EQ(e.keyCode, Keys::escapeKeyCode);
    EXPECT_FALSE(OSEvent(OSEvent::Kind::keyDown, std::nullopt, std::nullopt, MouseButton::left, 1, "Escape")
                     .keyCode.has_value());
    for (auto kind :
         {OSEvent::Kind::mouseMove, OSEvent::Kind::mouseDrag, OSEvent::Kind::unicode, OSEvent::Kind::sleep})
        EXPECT_EQ(osEventKind(rawValue(kind)), kind);
    EXPECT_FALSE(osEventKind("Mouse_move").has_value());
}

TEST(EventPlannerTest, PointerCommandsNeedAMapping) {
    HeldState held;
    (void)EventPlanner::plan(C::Hold{"shift"}, std::nullopt, held);
    const HeldState before = held;
    for (const Command& c : {Command(C::Move{1, 2}), Command(C::Click{1, 2}), Command(C::Double{1, 2}),
                             Command(C::Drag{1, 2, 3, 4}), Command(C::Scroll{1, 2, 0, 40})}) {
        try {
            (void)EventPlanner::plan(c, std::nullopt, held);
            ADD_FAILURE() << c.verb() << " planned without a mapping";
        } catch (const EventPlanner::PlanError& e) {
            EXPECT_EQ(e.code(), EventPlanner::PlanError::Code::noMapping);
            EXPECT_STREQ(e.what(), "no_frame_mapping");
        }
        EXPECT_EQ(held, before);
    }
    EXPECT_EQ(planned(C::Hold{"cmd"}, held, std::nullopt), (Lines{"key_down(cmd=0x37) flags=0x120000"}));
    EXPECT_EQ(planned(C::Type{"x"}, held, std::nullopt), (Lines{"unicode(\"x\")"}));
}

TEST(EventPlannerTest, PlansEachCommand) {
    struct Case {
        Command command;
        Lines events;
    };
    const Case cases[] = {
        {C::Move{100, 200}, {"mouse_move(100.5,200.5)"}},
        {C::Click{10, 20, MouseButton::right, 1},
         {"mouse_move(10.5,20.5)", "mouse_down(10.5,20.5) right", "mouse_up(10.5,20.5) right"}},
        {C::Click{1, 1, MouseButton::left, 3},
         {"mouse_move(1.5,1.5)", "mouse_down(1.5,1.5) left", "mouse_up(1.5,1.5) left",
          "mouse_down(1.5,1.5) left n=2", "mouse_up(1.5,1.5) left n=2", "mouse_down(1.5,1.5) left n=3",
          "mouse_up(1.5,1.5) left n=3"}},
        {C::Double{3, 4},
         {"mouse_move(3.5,4.5)", "mouse_down(3.5,4.5) left", "mouse_up(3.5,4.5) left",
          "mouse_down(3.5,4.5) left n=2", "mouse_up(3.5,4.5) left n=2"}},
        {C::Drag{0, 0, 80, 16},
         {"mouse_move(0.5,0.5)", "mouse_down(0.5,0.5) left",   "sleep(50ms)", "mouse_drag(10.5,2.5) left",
          "sleep(12ms)",         "mouse_drag(20.5,4.5) left",  "sleep(12ms)", "mouse_drag(30.5,6.5) left",
          "sleep(12ms)",         "mouse_drag(40.5,8.5) left",  "sleep(12ms)", "mouse_drag(50.5,10.5) left",
          "sleep(12ms)",         "mouse_drag(60.5,12.5) left", "sleep(12ms)", "mouse_drag(70.5,14.5) left",
          "sleep(12ms)",         "mouse_drag(80.5,16.5) left", "sleep(12ms)", "mouse_up(80.5,16.5) left"}},
        {C::Scroll{10, 20, 0, 120}, {"mouse_move(10.5,20.5)", "scroll(10.5,20.5 dx=0 dy=-3)"}},
        {C::Press{{"cmd", "shift", "a"}},
         {"key_down(cmd=0x37) flags=0x100000", "key_down(shift=0x38) flags=0x120000",
          "key_down(a=0x00) flags=0x120000", "key_up(a=0x00) flags=0x120000",
          "key_up(shift=0x38) flags=0x100000", "key_up(cmd=0x37)"}},
        {C::Press{{"a", "b"}}, {"key_down(a=0x00)", "key_up(a=0x00)", "key_down(b=0x0b)", "key_up(b=0x0b)"}},
        {C::Press{{"a", "cmd"}},
         {"key_down(cmd=0x37) flags=0x100000", "key_down(a=0x00) flags=0x100000",
          "key_up(a=0x00) flags=0x100000", "key_up(cmd=0x37)"}},
        {C::Wait{0}, {"sleep(0ms)"}},
        {C::Release{"shift"}, {}},
        {C::ReleaseMouse{}, {}},
        {C::Release{"all"}, {}},
        {C::Type{""}, {}},
        {C::Inspect{0, 0, 5, 5}, {}},
        {C::Say{"hi"}, {}},
        {C::Open{"Safari"}, {}},
        {C::TaskDone{1}, {}},
    };
    for (const auto& c : cases) {
        HeldState held;
        EXPECT_EQ(planned(c.command, held), c.events) << c.command.verb();
        EXPECT_TRUE(held.isEmpty()) << c.command.verb();
    }
}

TEST(EventPlannerTest, DragEndsOnTheMappedEndPoint) {
    HeldState held;
    auto events = EventPlanner::plan(C::Drag{7, 3, 1001, 777}, kMapping, held);
    ASSERT_EQ(events.size(), 20u);
    Point end = kMapping->toGlobal(1001, 777);
    EXPECT_EQ(events[17].kind, OSEvent::Kind::mouseDrag);
    EXPECT_EQ(events[17].x, end.x);
    EXPECT_EQ(events[17].y, end.y);
    EXPECT_EQ(events[19].kind, OSEvent::Kind::mouseUp);
    EXPECT_EQ(events[19].x, end.x);
    EXPECT_EQ(events[19].y, end.y);
}

TEST(EventPlannerTest, ScrollLineCounts) {
    const std::pair<int64_t, int64_t> cases[] = {{40, -1}, {100, -3}, {20, -1}, {10, -1}, {-19, 1},
                                                 {-60, 2}, {0, 0},    {1, -1},  {-1, 1},  {-100, 3}};
    for (const auto& [px, expected] : cases) {
        HeldState held;
        auto events = EventPlanner::plan(C::Scroll{0, 0, px, px}, kMapping, held);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].dy, expected) << px;
        EXPECT_EQ(events[1].dx, expected) << px;
    }
}

TEST(EventPlannerTest, TypingSplitsIntoRunsWithoutCuttingCharacters) {
    auto texts = [](const std::string& text) {
        HeldState held;
        std::vector<std::string> out;
        for (const auto& e : EventPlanner::plan(C::Type{text}, kMapping, held)) {
            EXPECT_EQ(e.kind, OSEvent::Kind::unicode);
            EXPECT_FALSE(e.x.has_value());
            out.push_back(e.text.value_or("<none>"));
        }
        return out;
    };
    std::string letters(45, 'q');
    EXPECT_EQ(texts(letters),
              (std::vector<std::string>{std::string(20, 'q'), std::string(20, 'q'), "qqqqq"}));
    // The emoji's two units would end at unit 21, so it starts the next run.
    std::string nineteen(19, 'a');
    EXPECT_EQ(texts(nineteen + "\U0001F600b"), (std::vector<std::string>{nineteen, "\U0001F600b"}));
    // A single character longer than a run travels alone.
    std::string flagFamily;
    for (int i = 0; i < 6; ++i) flagFamily += "\U0001F468\u200D";
    flagFamily += "\U0001F467";  // 20 + 2 = 20 + 2 units in one cluster
    EXPECT_EQ(texts("x" + flagFamily + "y"), (std::vector<std::string>{"x", flagFamily, "y"}));
    // CR LF is one character.
    std::string crlf = std::string(19, 'c') + "\r\n";
    EXPECT_EQ(texts(crlf), (std::vector<std::string>{std::string(19, 'c'), "\r\n"}));
    // Every run holds at most 20 units unless it is one character.
    std::string mixed;
    for (int i = 0; i < 50; ++i) mixed += i % 3 ? "e\u0301" : "\U0001F44D\U0001F3FD";
    std::string joined;
    for (const auto& t : texts(mixed)) {
        EXPECT_LE(unicode::toUtf16(t).size(), 20u);
        joined += t;
    }
    EXPECT_EQ(joined, mixed);
}

TEST(EventPlannerTest, HeldStateAcrossCommands) {
    HeldState held;
    EXPECT_EQ(planned(C::Hold{"shift"}, held), (Lines{"key_down(shift=0x38) flags=0x20000"}));
    EXPECT_EQ(planned(C::Hold{"shift"}, held), Lines{});
    EXPECT_EQ(planned(C::Press{{"shift", "a"}}, held),
              (Lines{"key_down(shift=0x38) flags=0x20000", "key_down(a=0x00) flags=0x20000",
                     "key_up(a=0x00) flags=0x20000", "key_up(shift=0x38) flags=0x20000"}));
    EXPECT_EQ(held.keys, (std::vector<std::string>{"shift"}));
    // Held flags reach pointer and text events too, but not sleeps.
    EXPECT_EQ(planned(C::Click{0, 0}, held),
              (Lines{"mouse_move(0.5,0.5) flags=0x20000", "mouse_down(0.5,0.5) left flags=0x20000",
                     "mouse_up(0.5,0.5) left flags=0x20000"}));
    EXPECT_EQ(planned(C::Wait{5}, held), (Lines{"sleep(5ms)"}));
    EXPECT_EQ(planned(C::Release{"a"}, held), Lines{});
    EXPECT_EQ(planned(C::Release{"shift"}, held), (Lines{"key_up(shift=0x38)"}));
    EXPECT_TRUE(held.isEmpty());
}

TEST(EventPlannerTest, MoveWhileAButtonIsHeldDrags) {
    HeldState held;
    EXPECT_EQ(planned(C::HoldMouse{MouseButton::right}, held), (Lines{"mouse_down(cursor) right"}));
    EXPECT_EQ(planned(C::HoldMouse{MouseButton::left}, held), Lines{});
    EXPECT_EQ(planned(C::Move{5, 6}, held), (Lines{"mouse_drag(5.5,6.5) right"}));
    // A click's own move stays a plain move, and a drag always uses the left button.
    EXPECT_EQ(planned(C::Click{1, 1}, held)[0], "mouse_move(1.5,1.5)");
    EXPECT_EQ(planned(C::Drag{0, 0, 8, 8}, held)[1], "mouse_down(0.5,0.5) left");
    EXPECT_EQ(held.button, MouseButton::right);
    EXPECT_EQ(planned(C::ReleaseMouse{}, held), (Lines{"mouse_up(cursor) right"}));
    EXPECT_EQ(planned(C::ReleaseMouse{}, held), Lines{});
    EXPECT_TRUE(held.isEmpty());
}

TEST(EventPlannerTest, ReleaseAllLetsGoOfEverythingInReverse) {
    HeldState held;
    (void)EventPlanner::plan(C::HoldMouse{MouseButton::right}, kMapping, held);
    (void)EventPlanner::plan(C::Hold{"shift"}, kMapping, held);
    (void)EventPlanner::plan(C::Hold{"a"}, kMapping, held);
    EXPECT_EQ(held.names(), (std::vector<std::string>{"mouse_right", "shift", "a"}));
    EXPECT_EQ(held.flags(), 0x20000u);
    EXPECT_EQ(held.modifiers(), (std::vector<std::string>{"shift"}));
    EXPECT_EQ(planned(C::Release{"all"}, held),
              (Lines{"mouse_up(cursor) right", "key_up(a=0x00) flags=0x20000", "key_up(shift=0x38)"}));
    EXPECT_TRUE(held.isEmpty());
    EXPECT_EQ(held.names(), std::vector<std::string>{});
}

TEST(EventPlannerTest, ParsedLinesBalanceAfterReleaseAll) {
    // Every key and button pressed over a run of commands is let go exactly once.
    const char* lines[] = {"hold cmd",        "hold mouse middle", "hold option",    "press cmd+c",
                           "move 10 10",      "hold cmd",          "release option", "hold ctrl",
                           "hold rightshift", "type 'abc'",        "hold z"};
    HeldState held;
    std::vector<OSEvent> all;
    for (const char* line : lines) {
        auto parsed = CommandParser::parse(line, 1440, 900, 0);
        ASSERT_TRUE(parsed && parsed->command()) << line;
        auto events = EventPlanner::plan(*parsed->command(), kMapping, held);
        all.insert(all.end(), events.begin(), events.end());
    }
    EXPECT_EQ(held.names(), (std::vector<std::string>{"mouse_middle", "cmd", "control", "rightshift", "z"}));
    Lines release = describe(EventPlanner::releaseAll(held));
    EXPECT_EQ(release, (Lines{"mouse_up(cursor) middle", "key_up(z=0x06) flags=0x160000",
                              "key_up(rightshift=0x3c) flags=0x140000", "key_up(control=0x3b) flags=0x100000",
                              "key_up(cmd=0x37)"}));
    EXPECT_TRUE(held.isEmpty());
    EXPECT_EQ(EventPlanner::releaseAll(held).size(), 0u);
}

}  // namespace
}  // namespace taluvar
