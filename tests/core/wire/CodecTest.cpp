#include "core/wire/Codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>

using namespace taluvar;

namespace {

enum class Shade { light, dark };
constexpr std::array<std::pair<Shade, std::string_view>, 2> enumStrings(Shade) {
    return {{{Shade::light, "light"}, {Shade::dark, "dark"}}};
}

struct Inner {
    uint32_t count = 0;
    static constexpr auto jsonFields() { return std::tuple{codec::field("count", &Inner::count)}; }
    friend bool operator==(const Inner&, const Inner&) = default;
};

struct Sample {
    std::string name;
    int64_t big = 0;
    std::optional<double> ratio;
    std::vector<Inner> items;
    Shade shade = Shade::light;
    JSONValue extra;
    int defaultedCount = 7;
    std::map<std::string, bool> flags;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("name", &Sample::name),
                          codec::field("big", &Sample::big),
                          codec::field("ratio", &Sample::ratio),
                          codec::field("items", &Sample::items),
                          codec::field("shade", &Sample::shade),
                          codec::field("extra", &Sample::extra),
                          codec::defaulted("count", &Sample::defaultedCount),
                          codec::field("flags", &Sample::flags)};
    }
    friend bool operator==(const Sample&, const Sample&) = default;
};

const char* kGood =
    R"({"big":-5,"count":3,"extra":null,"flags":{"x":true},"items":[{"count":4294967295}],"name":"n","shade":"dark","unknown":[1]})";

TEST(Codec, ReadsAndWritesARecord) {
    Sample s = JSONValue::parse(kGood).decode<Sample>();
    EXPECT_EQ(s.name, "n");
    EXPECT_EQ(s.big, -5);
    EXPECT_EQ(s.ratio, std::nullopt);
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].count, 4294967295u);
    EXPECT_EQ(s.shade, Shade::dark);
    EXPECT_TRUE(s.extra.isNull());
    EXPECT_EQ(s.defaultedCount, 3);
    EXPECT_EQ(s.flags.at("x"), true);
    // Unknown keys are dropped; the absent optional leaves its key out; the null JSONValue stays.
    EXPECT_EQ(
        JSONValue::from(s).write(),
        R"({"big":-5,"count":3,"extra":null,"flags":{"x":true},"items":[{"count":4294967295}],"name":"n","shade":"dark"})");
}

struct BadCase {
    const char* name;
    const char* text;
    const char* error;
};

TEST(Codec, StrictReadsNameTheKeyAndValue) {
    const BadCase cases[] = {
        {"required key missing", R"({"big":1,"items":[],"shade":"dark","extra":1,"flags":{}})",
         "missing key \"name\""},
        {"required key null", R"({"name":null,"big":1,"items":[],"shade":"dark","extra":1,"flags":{}})",
         "name: expected a value, got null"},
        {"JSONValue key missing", R"({"name":"n","big":1,"items":[],"shade":"dark","flags":{}})",
         "missing key \"extra\""},
        {"negative into unsigned",
         R"({"name":"n","big":1,"items":[{"count":-1}],"shade":"dark","extra":1,"flags":{}})",
         "items[0].count: expected an integer in 0...4294967295, got -1"},
        {"too large for unsigned",
         R"({"name":"n","big":1,"items":[{"count":4294967296}],"shade":"dark","extra":1,"flags":{}})",
         "items[0].count: expected an integer in 0...4294967295, got 4294967296"},
        {"fraction into integer", R"({"name":"n","big":2.5,"items":[],"shade":"dark","extra":1,"flags":{}})",
         "big: expected an integer in -9223372036854775808...9223372036854775807, got 2.5"},
        {"string into integer", R"({"name":"n","big":"2","items":[],"shade":"dark","extra":1,"flags":{}})",
         "big: expected an integer in -9223372036854775808...9223372036854775807, got \"2\""},
        {"number into string", R"({"name":1,"big":1,"items":[],"shade":"dark","extra":1,"flags":{}})",
         "name: expected a string, got 1"},
        {"unknown enum value", R"({"name":"n","big":1,"items":[],"shade":"Dark","extra":1,"flags":{}})",
         "shade: expected one of \"light\" \"dark\", got \"Dark\""},
        {"string into double",
         R"({"name":"n","big":1,"ratio":"2","items":[],"shade":"dark","extra":1,"flags":{}})",
         "ratio: expected a number, got \"2\""},
        {"not an object", R"([1])", "value: expected an object, got [1]"},
        {"map of wrong values", R"({"name":"n","big":1,"items":[],"shade":"dark","extra":1,"flags":{"a":1}})",
         "flags.a: expected a boolean, got 1"},
    };
    for (const auto& c : cases) {
        try {
            (void)JSONValue::parse(c.text).decode<Sample>();
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const JSONError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.name;
        }
    }
}

TEST(Codec, OptionalAndDefaultedKeysMayBeNull) {
    Sample s =
        JSONValue::parse(
            R"({"name":"n","big":1,"ratio":null,"count":null,"items":[],"shade":"light","extra":{},"flags":{}})")
            .decode<Sample>();
    EXPECT_EQ(s.ratio, std::nullopt);
    EXPECT_EQ(s.defaultedCount, 7);
    EXPECT_EQ(s.extra, JSONValue::object());
}

TEST(Codec, WritingANonFiniteNumberFails) {
    Sample s;
    s.ratio = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW((void)JSONValue::from(s), JSONError);
    s.ratio.reset();
    s.extra = JSONValue::object({{"deep", JSONValue::array({std::numeric_limits<double>::infinity()})}});
    EXPECT_THROW((void)JSONValue::from(s), JSONError);
}

TEST(Codec, ReadingAValueThatCannotBeWrittenFails) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    JSONValue good = JSONValue::parse(kGood);
    ASSERT_NO_THROW((void)good.decode<Sample>());
    struct Case {
        const char* name;
        JSONValue value;
    };
    auto with = [&](std::string key, JSONValue member) {
        JSONValue v = good;
        v.set(std::move(key), std::move(member));
        return v;
    };
    const Case cases[] = {
        {"optional number", with("ratio", nan)},
        {"inside a JSONValue member", with("extra", JSONValue::array({1, inf}))},
        {"under an unknown key", with("unknown", JSONValue::object({{"x", -inf}}))},
    };
    for (const auto& c : cases) EXPECT_THROW((void)c.value.decode<Sample>(), JSONError) << c.name;
    EXPECT_THROW((void)JSONValue(nan).decode<JSONValue>(), JSONError);
    EXPECT_THROW((void)JSONValue(inf).decode<double>(), JSONError);
}

}  // namespace
