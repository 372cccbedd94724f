#include "core/wire/StatusRecords.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

using namespace taluvar;
using namespace taluvar::test;

namespace {

TEST(StatusRecords, LabelUpdated) {
    EXPECT_EQ(decodeText<LabelUpdated>(R"({"label":"Thinking"})"), (LabelUpdated{"Thinking", std::nullopt}));
    EXPECT_EQ(decodeText<LabelUpdated>(R"({"label":"Working","detail":"Opening Mail"})").detail,
              "Opening Mail");
    expectRejected<LabelUpdated>(
        {R"({"detail":"x"})", R"({"label":null})", R"({"label":3})", R"({"label":"Idle","detail":false})"});
    EXPECT_EQ(encodeText(LabelUpdated{"Paused", std::nullopt}), R"({"label":"Paused"})");

    struct Case {
        const char* label;
        AgentLabel known;
    };
    const Case cases[] = {{"Listening", AgentLabel::listening},
                          {"Thinking", AgentLabel::thinking},
                          {"Working", AgentLabel::working},
                          {"Paused", AgentLabel::paused},
                          {"Waiting for you", AgentLabel::waiting},
                          {"Idle", AgentLabel::idle},
                          {"waiting for you", AgentLabel::working},
                          {"Sleeping", AgentLabel::working},
                          {"", AgentLabel::working}};
    for (const auto& c : cases) EXPECT_EQ((LabelUpdated{c.label, std::nullopt}.known()), c.known) << c.label;

    std::vector<std::string_view> texts;
    for (AgentLabel label : allAgentLabels) texts.push_back(rawValue(label));
    EXPECT_EQ(texts, (std::vector<std::string_view>{"Listening", "Thinking", "Working", "Paused",
                                                    "Waiting for you", "Idle"}));
    EXPECT_EQ(JSONValue::from(AgentLabel::waiting).write(), R"("Waiting for you")");
}

TEST(StatusRecords, SayClockAndError) {
    EXPECT_EQ(decodeText<SayEvent>(R"({"text":"Done!"})").text, "Done!");
    expectRejected<SayEvent>({R"({})", R"({"text":null})", R"({"text":1})"});

    auto bare = decodeText<ClockReport>(R"({"cmd_id":"c1"})");
    EXPECT_EQ(bare, (ClockReport{"c1", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt}));
    auto full = decodeText<ClockReport>(
        R"({"cmd_id":"c1","obs":1,"net":2.5,"inf":300,"line":null,"disp":4,"app":5,"fb":6,"zz":1})");
    EXPECT_EQ(full, (ClockReport{"c1", 1, 2.5, 300, std::nullopt, 4, 5, 6}));
    EXPECT_EQ(encodeText(full), R"({"app":5,"cmd_id":"c1","disp":4,"fb":6,"inf":300,"net":2.5,"obs":1})");
    expectRejected<ClockReport>(
        {R"({"obs":1})", R"({"cmd_id":"c","inf":"300"})", R"({"cmd_id":"c","fb":[]})"});

    auto error = decodeText<ErrorEvent>(R"({"code":"provider","message":"No key"})");
    EXPECT_EQ(error, (ErrorEvent{"provider", "No key"}));
    expectRejected<ErrorEvent>({R"({"code":"x"})", R"({"message":"x"})", R"({"code":1,"message":"x"})"});
    EXPECT_EQ((ErrorEvent{"e", std::string(100, 'm')}.shownMessage()), std::string(40, 'm'));
    // Combining marks stay with their letter.
    std::string accented;
    for (int i = 0; i < 50; ++i) accented += "e\xCC\x81";
    EXPECT_EQ((ErrorEvent{"e", accented}.shownMessage()), accented.substr(0, 40 * 3));
}

TEST(StatusRecords, InkDecodes) {
    auto ink = decodeText<InkDraw>(
        R"({"shape":"circle","params":{"x":10,"y":20,"r":5},"color":"red","ttl_ms":2500})");
    EXPECT_EQ(ink, (InkDraw{"circle", JSONValue::object({{"x", 10}, {"y", 20}, {"r", 5}}), std::string("red"),
                            2500}));
    EXPECT_EQ(ink.lifetimeSeconds(), 2.5);
    auto nullParams = decodeText<InkDraw>(R"({"shape":"box","params":null})");
    EXPECT_TRUE(nullParams.params.isNull());
    EXPECT_EQ(nullParams.pixelRect(), Rect(0, 0, 40, 40));
    EXPECT_EQ(nullParams.lifetimeSeconds(), 1.2);
    EXPECT_EQ(decodeText<InkDraw>(R"({"shape":"s","params":[1],"ttl_ms":-9223372036854775808})").ttl_ms,
              INT64_MIN);

    expectRejected<InkDraw>({
        R"({"shape":"box"})",
        R"({"params":{}})",
        R"({"shape":"box","params":{},"ttl_ms":2.5})",
        R"({"shape":"box","params":{},"ttl_ms":"2500"})",
        R"({"shape":"box","params":{},"ttl_ms":9223372036854775808})",
        R"({"shape":"box","params":{},"color":1})",
    });
    EXPECT_EQ(encodeText(InkDraw{"arrow", JSONValue::object(), std::nullopt, std::nullopt}),
              R"({"params":{},"shape":"arrow"})");
    EXPECT_EQ(encodeText(InkDraw{"a", JSONValue(nullptr), std::nullopt, 100}),
              R"({"params":null,"shape":"a","ttl_ms":100})");
}

TEST(StatusRecords, InkRectangle) {
    struct Case {
        const char* params;
        Rect expected;
    };
    const Case cases[] = {
        {R"({"x":10,"y":20,"r":5})", Rect(10, 20, 10, 10)},
        {R"({"x":10,"y":20})", Rect(10, 20, 40, 40)},
        {R"({"x":10,"y":20,"w":30})", Rect(10, 20, 30, 30)},
        {R"({"x":10,"y":20,"w":30,"h":5,"r":100})", Rect(10, 20, 30, 5)},
        {R"({"r":"big"})", Rect(0, 0, 20, 20)},
        {R"({"r":null})", Rect(0, 0, 20, 20)},
        {R"({"x":"12.5","y":"7","w":"8","h":"2"})", Rect(12.5, 7, 8, 2)},
        {R"({"x":"left","y":[],"w":true,"h":{}})", Rect(0, 0, 40, 40)},
        {R"({"h":3})", Rect(0, 0, 40, 3)},
        // Numeric strings that spell no finite number count as absent.
        {R"({"x":"nan","y":"inf","w":"-inf","r":"nan"})", Rect(0, 0, 20, 20)},
        {R"([10,20])", Rect(0, 0, 40, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        InkDraw ink{"box", JSONValue::parse(c.params), std::nullopt, std::nullopt};
        EXPECT_EQ(ink.pixelRect(), c.expected);
    }
    EXPECT_EQ((InkDraw{"t", JSONValue::object({{"text", "Here"}}), std::nullopt, std::nullopt}.caption()),
              "Here");
    EXPECT_EQ((InkDraw{"t", JSONValue::object({{"text", 5}}), std::nullopt, std::nullopt}.caption()),
              std::nullopt);
}

TEST(StatusRecords, TaskUpdatedIsLenient) {
    struct Case {
        const char* payload;
        TaskUpdated expected;
    };
    using Notes = std::optional<std::vector<std::string>>;
    const Case cases[] = {
        {R"({"task_id":42,"state":"running"})", {"42", "running", "", std::nullopt}},
        {R"({"task_id":-7,"state":"done","title":"Mail"})", {"-7", "done", "Mail", std::nullopt}},
        {R"({"task_id":"t-1","state":"s","title":"T","notes":["a","b"]})",
         {"t-1", "s", "T", Notes{{"a", "b"}}}},
        {R"({"task_id":"42.5","state":"s"})", {"42.5", "s", "", std::nullopt}},
        {R"({"task_id":1e15,"state":"s"})", {"1000000000000000", "s", "", std::nullopt}},
        {R"({"task_id":"t","state":"s","title":5})", {"t", "s", "", std::nullopt}},
        {R"({"task_id":"t","state":"s","title":null})", {"t", "s", "", std::nullopt}},
        {R"({"task_id":"t","state":"s","notes":"one"})", {"t", "s", "", Notes{{"one"}}}},
        {R"({"task_id":"t","state":"s","notes":["a",1]})", {"t", "s", "", std::nullopt}},
        {R"({"task_id":"t","state":"s","notes":{"a":"b"}})", {"t", "s", "", std::nullopt}},
        {R"({"task_id":"t","state":"s","notes":null})", {"t", "s", "", std::nullopt}},
        {R"({"task_id":"t","state":"s","notes":[]})", {"t", "s", "", Notes{std::vector<std::string>{}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeText<TaskUpdated>(c.payload), c.expected) << c.payload;

    expectRejected<TaskUpdated>({
        R"({"task_id":42.5,"state":"s"})",
        R"({"task_id":true,"state":"s"})",
        R"({"task_id":null,"state":"s"})",
        R"({"state":"s"})",
        R"({"task_id":9223372036854775808,"state":"s"})",
        R"({"task_id":["t"],"state":"s"})",
        R"({"task_id":"t","title":"everything but the state","notes":[]})",
        R"({"task_id":"t","state":null})",
        R"({"task_id":"t","state":1})",
        R"(["task_id"])",
        R"(null)",
    });
}

TEST(StatusRecords, TaskUpdatedGoldenAndNested) {
    EXPECT_EQ(encodeText(TaskUpdated{"t1", "done", "", std::nullopt}),
              R"({"state":"done","task_id":"t1","title":""})");
    EXPECT_EQ(encodeText(TaskUpdated{"t1", "s", "T", std::vector<std::string>{}}),
              R"({"notes":[],"state":"s","task_id":"t1","title":"T"})");
    // Lenient reading also applies where the record sits inside another value.
    auto list = JSONValue::parse(R"([{"task_id":3,"state":"s"}])").decode<std::vector<TaskUpdated>>();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].task_id, "3");
    TaskUpdated task{"t", "s", "x", std::vector<std::string>{"n"}};
    EXPECT_EQ(JSONValue::from(task).decode<TaskUpdated>(), task);
}

}  // namespace
