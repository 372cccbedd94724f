#include "core/wire/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "core/wire/EventType.h"
#include "core/wire/SessionClock.h"

using namespace taluvar;

namespace {

TEST(Envelope, GoldenTexts) {
    Envelope full{"say", "evt_1", "s1", 1.5, JSONValue::object({{"text", "a/b"}, {"b", 1}, {"a", 2.0}})};
    EXPECT_EQ(full.encoded(),
              R"({"data":{"a":2,"b":1,"text":"a/b"},"id":"evt_1","session":"s1","ts":1.5,"type":"say"})");
    Envelope noSession{std::string(EventType::inputAudioEnd), "evt_2", std::nullopt, 3, JSONValue::object()};
    EXPECT_EQ(noSession.encoded(), R"({"data":{},"id":"evt_2","ts":3,"type":"input.audio.end"})");
    Envelope nullData{"x", "i", std::nullopt, 0, JSONValue()};
    EXPECT_EQ(nullData.encoded(), R"({"data":null,"id":"i","ts":0,"type":"x"})");
}

TEST(Envelope, NonFiniteNumbersCannotBeWritten) {
    Envelope badTs{"say", "i", std::nullopt, std::nan(""), JSONValue::object()};
    EXPECT_THROW((void)badTs.encoded(), JSONError);
    Envelope badData{"say", "i", std::nullopt, 1, JSONValue::object({{"x", INFINITY}})};
    EXPECT_THROW((void)badData.encoded(), JSONError);
}

TEST(Envelope, DecodeAcceptsOptionalSessionAndAnyData) {
    Envelope a = Envelope::decode(R"({"type":"say","id":"i","ts":12,"data":null,"extra":1})");
    EXPECT_EQ(a.session, std::nullopt);
    EXPECT_EQ(a.ts, 12.0);
    EXPECT_TRUE(a.data.isNull());
    Envelope b = Envelope::decode(R"({"type":"say","id":"i","session":null,"ts":0.25,"data":[1]})");
    EXPECT_EQ(b.session, std::nullopt);
    EXPECT_EQ(b.data, JSONValue::array({1}));
    Envelope c = Envelope::decode(R"({"type":"say","id":"i","session":"s","ts":1,"data":{}})");
    EXPECT_EQ(c.session, "s");
    EXPECT_EQ(Envelope::decode(c.encoded()), c);
}

TEST(Envelope, DecodeRejects) {
    const char* bad[] = {
        R"({"type":"say","id":"i","ts":1})",                        // no data
        R"({"id":"i","ts":1,"data":{}})",                           // no type
        R"({"type":"say","ts":1,"data":{}})",                       // no id
        R"({"type":"say","id":"i","data":{}})",                     // no ts
        R"({"type":"say","id":"i","ts":"1","data":{}})",            // ts as string
        R"({"type":1,"id":"i","ts":1,"data":{}})",                  // type not a string
        R"({"type":"say","id":"i","session":5,"ts":1,"data":{}})",  // session not a string
        R"({"type":null,"id":"i","ts":1,"data":{}})",
        R"(["type"])",
        "not json",
    };
    for (const char* text : bad) EXPECT_THROW((void)Envelope::decode(text), JSONError) << text;
}

TEST(Envelope, PayloadFillsIntegerFieldsOnlyFromWholeNumbers) {
    struct Counter {
        uint32_t seq = 0;
        static constexpr auto jsonFields() { return std::tuple{codec::field("seq", &Counter::seq)}; }
    };
    Envelope e{"x", "i", std::nullopt, 0, JSONValue::object({{"seq", 7.0}})};
    EXPECT_EQ(e.payload<Counter>().seq, 7u);
    e.data = JSONValue::object({{"seq", 7.5}});
    EXPECT_THROW((void)e.payload<Counter>(), JSONError);
}

TEST(Envelope, NewIDsAreFreshAndWellFormed) {
    const std::regex shape("evt_[0-9a-f]{20}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = Envelope::newID();
        EXPECT_EQ(id.size(), 24u);
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(EventType, CatalogueHas29DistinctTypes) {
    std::set<std::string_view> all(std::begin(EventType::clientToBrain), std::end(EventType::clientToBrain));
    all.insert(std::begin(EventType::brainToClient), std::end(EventType::brainToClient));
    EXPECT_EQ(std::size(EventType::clientToBrain), 14u);
    EXPECT_EQ(std::size(EventType::brainToClient), 15u);
    EXPECT_EQ(all.size(), 29u);
}

TEST(SessionClock, ReadsElapsedSecondsFromItsStart) {
    uint64_t uptime = 5'000'000'000;
    SessionClock clock(uptime, [&] { return uptime; });
    EXPECT_EQ(clock.now(), 0.0);
    uptime += 1'500'000'000;
    EXPECT_DOUBLE_EQ(clock.now(), 1.5);
    EXPECT_DOUBLE_EQ(clock.ms(0), clock.now() * 1000);
    EXPECT_DOUBLE_EQ(clock.ms(1.0), 500.0);
    SessionClock real;
    EXPECT_GE(real.now(), 0.0);
    EXPECT_LT(real.now(), 1.0);
}

}  // namespace
