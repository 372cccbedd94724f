#include <gtest/gtest.h>

#include "core/wire/AXRecords.h"
#include "core/wire/ClientState.h"
#include "core/wire/FrameMeta.h"
#include "core/wire/LiveRecords.h"

using namespace taluvar;

namespace {

template <class T>
std::string text(const T& record) {
    return JSONValue::from(record).write();
}

TEST(FrameMeta, GoldenTexts) {
    struct Case {
        const char* name;
        FrameMeta meta;
        const char* json;
    };
    const Case cases[] = {
        {"heartbeat keeps an empty changed_rect", FrameMeta(3, 1512, 982, 1, 2.0, std::vector<int64_t>{}),
         R"({"changed_rect":[],"display":1,"height":982,"scale":2,"seq":3,"width":1512})"},
        {"absent changed_rect leaves the key out", FrameMeta(3, 1512, 982, 1, 1.5),
         R"({"display":1,"height":982,"scale":1.5,"seq":3,"width":1512})"},
        {"cropped target frame",
         FrameMeta(4, 800, 600, 2, 2, std::vector<int64_t>{0, 0, 10, 10},
                   std::vector<double>{100, 50.5, 400, 300}, 2),
         R"({"changed_rect":[0,0,10,10],"display":2,"height":600,"region":[100,50.5,400,300],"scale":2,"seq":4,"width":800,"windows":2})"},
        {"uncropped target frame", FrameMeta(5, 10, 10, 1, 1, std::nullopt, std::nullopt, 1),
         R"({"display":1,"height":10,"scale":1,"seq":5,"width":10,"windows":1})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.meta), c.json) << c.name;
        EXPECT_EQ(JSONValue::parse(c.json).decode<FrameMeta>(), c.meta) << c.name;
    }
}

TEST(FrameMeta, StrictDecodes) {
    auto decoded =
        JSONValue::parse(R"({"seq":1,"width":2,"height":3,"display":4,"scale":1,"changed_rect":null})")
            .decode<FrameMeta>();
    EXPECT_EQ(decoded.changed_rect, std::nullopt);
    const char* bad[] = {
        R"({"seq":1,"width":2,"height":3,"display":4})",
        R"({"seq":1,"width":2,"height":3,"display":-1,"scale":1})",
        R"({"seq":4294967296,"width":2,"height":3,"display":1,"scale":1})",
        R"({"seq":1,"width":2.5,"height":3,"display":1,"scale":1})",
        R"({"seq":1,"width":2,"height":3,"display":1,"scale":1,"changed_rect":[1.5]})",
        R"({"seq":1,"width":2,"height":3,"display":1,"scale":1,"windows":"2"})",
    };
    for (const char* json : bad)
        EXPECT_THROW((void)JSONValue::parse(json).decode<FrameMeta>(), JSONError) << json;
}

TEST(ClientState, GoldenTextsAndEquality) {
    ClientState idle({}, std::nullopt, 10, 20);
    EXPECT_EQ(text(idle), R"({"held":[],"pointer":{"x":10,"y":20}})");
    ClientState busy({"left", "cmd", "shift"}, std::string("Notes"), 1.5, 2, std::pair{"AXButton", "OK"});
    EXPECT_EQ(
        text(busy),
        R"({"ax_focus":{"role":"AXButton","title":"OK"},"frontmost_app":"Notes","held":["left","cmd","shift"],"pointer":{"x":1.5,"y":2}})");
    EXPECT_EQ(JSONValue::from(busy).decode<ClientState>(), busy);
    EXPECT_NE(ClientState({"cmd", "shift"}, std::nullopt, 0, 0),
              ClientState({"shift", "cmd"}, std::nullopt, 0, 0));
    EXPECT_THROW((void)JSONValue::parse(R"({"held":[]})").decode<ClientState>(), JSONError);
}

TEST(ClientState, PointerIsRoundedForSendingAndSnappedForComparing) {
    ClientState first({}, std::nullopt, 1000.4, 299.5);
    EXPECT_EQ(first.withRoundedPointer().pointer, (ClientState::Point{1000, 300}));
    ClientState kept = first.snappedToGrid();
    EXPECT_EQ(kept.pointer, (ClientState::Point{1000, 300}));
    EXPECT_EQ(ClientState({}, std::nullopt, 1020, 310).snappedToGrid(), kept);
    EXPECT_EQ(ClientState({}, std::nullopt, 1030, 310).snappedToGrid().pointer,
              (ClientState::Point{1050, 300}));
    EXPECT_EQ(ClientState({}, std::nullopt, -25, -74.9).snappedToGrid().pointer,
              (ClientState::Point{-50, -50}));
}

TEST(LiveRecords, GoldenTextsAndDecodes) {
    EXPECT_EQ(text(LiveStart{}), "{}");
    EXPECT_EQ(text(LiveStart{"handsfree:auto"}), R"({"provider":"handsfree:auto"})");
    EXPECT_EQ(text(LiveState{true, "gemini-live:x", 15.0, std::nullopt}),
              R"({"fps":15,"on":true,"provider":"gemini-live:x"})");
    auto state = JSONValue::parse(R"({"on":false,"fps":null,"extra":1})").decode<LiveState>();
    EXPECT_EQ(state, (LiveState{false, std::nullopt, std::nullopt, std::nullopt}));
    auto activity = JSONValue::parse(R"({"who":"agent","active":true})").decode<LiveActivity>();
    EXPECT_FALSE(activity.wasInterrupted());
    auto transcript =
        JSONValue::parse(R"({"role":"user","text":"hi","final":true})").decode<LiveTranscript>();
    EXPECT_TRUE(transcript.isUser());
    const std::pair<const char*, int> bad[] = {{R"({"fps":1})", 0},
                                               {R"({"on":"yes"})", 0},
                                               {R"({"role":"user"})", 1},
                                               {R"({"who":"user"})", 2},
                                               {R"({"on":true,"fps":"15"})", 0},
                                               {R"({"who":"user","active":true,"interrupted":1})", 2}};
    for (const auto& [json, kind] : bad) {
        JSONValue value = JSONValue::parse(json);
        if (kind == 0) {
            EXPECT_THROW((void)value.decode<LiveState>(), JSONError) << json;
        } else if (kind == 1) {
            EXPECT_THROW((void)value.decode<LiveTranscript>(), JSONError) << json;
        } else {
            EXPECT_THROW((void)value.decode<LiveActivity>(), JSONError) << json;
        }
    }
}

TEST(AXRecords, QueryAndElementDecodes) {
    EXPECT_EQ(JSONValue::parse(R"({"query_id":"q1"})").decode<AXQuery>(), (AXQuery{"q1", std::nullopt}));
    EXPECT_THROW((void)JSONValue::parse(R"({"app":"Notes"})").decode<AXQuery>(), JSONError);
    EXPECT_THROW((void)JSONValue::parse(R"({"query_id":"q","app":42})").decode<AXQuery>(), JSONError);
    EXPECT_THROW((void)JSONValue::parse(R"({"role":"AXButton","x":1,"y":2,"h":3})").decode<AXElementInfo>(),
                 JSONError);
}

TEST(AXRecords, ElementTextsAreTrimmedToWhatIsWorthSending) {
    AXElementInfo titled("AXButton", std::string("OK"), std::string(""), std::nullopt, std::string(""),
                         std::nullopt, 1, 2, 3, 4);
    EXPECT_EQ(text(titled), R"({"h":4,"role":"AXButton","title":"OK","w":3,"x":1,"y":2})");
    // 300 characters of which each is two code points (e + combining acute).
    std::string longValue;
    for (int i = 0; i < 300; ++i) longValue += "e\xCC\x81";
    AXElementInfo field("AXTextField", std::nullopt, std::nullopt, std::nullopt, std::nullopt, longValue, 0,
                        0, 1, 1);
    ASSERT_TRUE(field.value);
    EXPECT_EQ(*field.value, longValue.substr(0, 120 * 3));
}

TEST(AXRecords, ResultBeforeAnyFrame) {
    AXResult result{"q1", std::nullopt, {}, std::vector<std::vector<int64_t>>{}, std::nullopt};
    EXPECT_EQ(text(result), R"({"elements":[],"query_id":"q1","windows":[]})");
    AXResult full{"q2",
                  "Notes",
                  {},
                  std::vector<std::vector<int64_t>>{{0, 0, 10, 20}},
                  std::vector<int64_t>{1512, 982}};
    EXPECT_EQ(text(full),
              R"({"app":"Notes","elements":[],"frame":[1512,982],"query_id":"q2","windows":[[0,0,10,20]]})");
    EXPECT_EQ(JSONValue::from(full).decode<AXResult>(), full);
}

}  // namespace
