#include "core/wire/CommandRecords.h"

#include <gtest/gtest.h>

#include <limits>

#include "RecordTestSupport.h"

using namespace taluvar;
using namespace taluvar::test;

namespace {

TEST(CommandRecords, BatchDecodes) {
    auto batch = decodeText<CommandsEvent>(
        R"({"cmds":[{"cmd_id":"c1","line":"click 10 20","mode":null,"target":null,"extra":1},)"
        R"({"cmd_id":"c2","line":"type hi","frame_seq":3,"mode":"teleport",)"
        R"("target":{"x":1.5,"y":-2,"display":4294967295}}],"turn":"t9","frame_seq":7})");
    ASSERT_EQ(batch.cmds.size(), 2u);
    EXPECT_EQ(batch.cmds[0], WireCommand("c1", "click 10 20"));
    EXPECT_FALSE(batch.cmds[0].frame_seq.has_value());  // the batch's number is applied later
    WireCommand second("c2", "type hi", 3, std::string("teleport"));
    second.target = WireCommand::Target{1.5, -2, 4294967295u};
    EXPECT_EQ(batch.cmds[1], second);
    EXPECT_EQ(batch.turn, "t9");
    EXPECT_EQ(batch.frame_seq, 7u);

    auto resolved = batch.commandsWithBatchFrame();
    EXPECT_EQ(resolved[0].frame_seq, 7u);
    EXPECT_EQ(resolved[1].frame_seq, 3u);

    auto empty = decodeText<CommandsEvent>(R"({"cmds":[]})");
    EXPECT_TRUE(empty.cmds.empty());
    EXPECT_FALSE(empty.frame_seq.has_value());
    auto unbatched = decodeText<CommandsEvent>(R"({"cmds":[{"cmd_id":"a","line":"wait 1"}]})");
    EXPECT_FALSE(unbatched.commandsWithBatchFrame()[0].frame_seq.has_value());
}

TEST(CommandRecords, BatchRejectsAsAWhole) {
    const std::string good = R"({"cmd_id":"ok","line":"wait 1"})";
    expectRejected<CommandsEvent>({
        R"({})",
        R"({"cmds":null})",
        R"({"cmds":{}})",
        "[]",
        R"({"cmds":[)" + good + R"(,{"cmd_id":"c2"}]})",
        R"({"cmds":[{"line":"wait 1"}]})",
        R"({"cmds":[{"cmd_id":"c","line":null}]})",
        R"({"cmds":[{"cmd_id":7,"line":"wait 1"}]})",
        R"({"cmds":[)" + good + R"(],"frame_seq":-1})",
        R"({"cmds":[)" + good + R"(],"frame_seq":1.5})",
        R"({"cmds":[)" + good + R"(],"frame_seq":4294967296})",
        R"({"cmds":[)" + good + R"(],"frame_seq":"7"})",
        R"({"cmds":[)" + good + R"(],"turn":5})",
        R"({"cmds":[{"cmd_id":"c","line":"x","frame_seq":-1}]})",
        R"({"cmds":[{"cmd_id":"c","line":"x","mode":3}]})",
        R"({"cmds":[{"cmd_id":"c","line":"x","target":{"x":1}}]})",
        R"({"cmds":[{"cmd_id":"c","line":"x","target":{"x":"1","y":2}}]})",
        R"({"cmds":[{"cmd_id":"c","line":"x","target":{"x":1,"y":2,"display":-3}}]})",
        R"({"cmds":[{"cmd_id":"c","line":"x","target":[1,2]}]})",
    });
}

TEST(CommandRecords, DecodeErrorNamesTheKey) {
    try {
        (void)decodeText<CommandsEvent>(
            R"({"cmds":[{"cmd_id":"a","line":"x"},{"cmd_id":"b","line":"x","frame_seq":-1}]})");
        FAIL() << "decoded";
    } catch (const JSONError& e) {
        EXPECT_STREQ(e.what(), "cmds[1].frame_seq: expected an integer in 0...4294967295, got -1");
    }
}

TEST(CommandRecords, GoldenOutgoingTexts) {
    EXPECT_EQ(encodeText(CommandResult{"c1", true, 12.0, std::nullopt, std::nullopt}),
              R"({"at":12,"cmd_id":"c1","ok":true})");
    CommandResult failed{"c/2", false, 0.25, std::string("stale_target"),
                         JSONValue::object({{"planned", JSONValue::array({"mouse_down left"})}, {"b", 2.0}})};
    EXPECT_EQ(encodeText(CommandResults{{failed}}),
              R"({"results":[{"at":0.25,"cmd_id":"c/2","error":"stale_target","observed":{"b":2,)"
              R"("planned":["mouse_down left"]},"ok":false}]})");
    EXPECT_EQ(encodeText(CommandResult{"c", true, 1, std::nullopt, JSONValue::object()}),
              R"({"at":1,"cmd_id":"c","observed":{},"ok":true})");
    EXPECT_EQ(encodeText(CommandResults{}), R"({"results":[]})");

    EXPECT_EQ(encodeText(InputNack{NackScope::escape, {}, {}}),
              R"({"cmd_ids":[],"released":[],"scope":"escape"})");
    EXPECT_EQ(encodeText(InputNack{NackScope::userInput, {"c1", "c2"}, {"shift", "mouse:left"}}),
              R"({"cmd_ids":["c1","c2"],"released":["shift","mouse:left"],"scope":"user-input"})");

    WireCommand command("c1", "click 1 2", 9, std::string("drive"));
    command.target = WireCommand::Target{3, 4.5, std::nullopt};
    EXPECT_EQ(encodeText(CommandsEvent{{command, WireCommand("c2", "wait 1")}, std::nullopt, std::nullopt}),
              R"({"cmds":[{"cmd_id":"c1","frame_seq":9,"line":"click 1 2","mode":"drive",)"
              R"("target":{"x":3,"y":4.5}},{"cmd_id":"c2","line":"wait 1"}]})");
}

TEST(CommandRecords, ResultsRoundTripAndRejects) {
    CommandResults results{
        {CommandResult{"a", false, 3.5, std::string("mode_unavailable"), JSONValue(nullptr)},
         CommandResult{"b", true, -1, std::nullopt, JSONValue::array({1.0, "x"})}}};
    // A null observation reads back as absent: outgoing records never carry null.
    auto back = JSONValue::parse(encodeText(results)).decode<CommandResults>();
    EXPECT_FALSE(back.results[0].observed.has_value());
    EXPECT_EQ(back.results[1], results.results[1]);

    expectRejected<CommandResults>({
        R"({})",
        R"({"results":[{"cmd_id":"a","ok":1,"at":0}]})",
        R"({"results":[{"cmd_id":"a","ok":true}]})",
        R"({"results":[{"cmd_id":"a","ok":true,"at":"0"}]})",
        R"({"results":[{"cmd_id":"a","ok":true,"at":0,"error":false}]})",
    });
    EXPECT_THROW((void)encodeText(CommandResult{"a", true, std::numeric_limits<double>::quiet_NaN(),
                                                std::nullopt, std::nullopt}),
                 JSONError);
}

TEST(CommandRecords, NackScopeIsExact) {
    EXPECT_EQ(decodeText<InputNack>(R"({"scope":"user-input","cmd_ids":[],"released":["cmd"]})"),
              (InputNack{NackScope::userInput, {}, {"cmd"}}));
    EXPECT_EQ(decodeText<InputNack>(R"({"scope":"permission","cmd_ids":["a"],"released":[]})").scope,
              NackScope::permission);
    expectRejected<InputNack>({
        R"({"scope":"User-Input","cmd_ids":[],"released":[]})",
        R"({"scope":"user_input","cmd_ids":[],"released":[]})",
        R"({"scope":"escape","released":[]})",
        R"({"scope":"escape","cmd_ids":[],"released":null})",
        R"({"scope":"escape","cmd_ids":[1],"released":[]})",
        R"({"cmd_ids":[],"released":[]})",
    });
    EXPECT_EQ(nackScopeFromRaw("escape"), NackScope::escape);
    EXPECT_EQ(nackScopeFromRaw("Escape"), std::nullopt);
    EXPECT_EQ(rawValue(NackScope::userInput), "user-input");
}

}  // namespace
