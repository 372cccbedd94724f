#include "core/wire/JSONValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/wire/Codec.h"

using taluvar::JSONError;
using taluvar::JSONValue;

namespace {

struct WriteCase {
    const char* name;
    JSONValue value;
    const char* text;
};

TEST(JSONValueWrite, GoldenTexts) {
    const WriteCase cases[] = {
        {"whole number as integer", JSONValue(12.0), "12"},
        {"fraction stays float", JSONValue(12.5), "12.5"},
        {"just below 10^15", JSONValue(999999999999999.0), "999999999999999"},
        {"minus zero", JSONValue(-0.0), "0"},
        {"negative whole", JSONValue(-1440.0), "-1440"},
        {"bool", JSONValue(true), "true"},
        {"null", JSONValue(), "null"},
        {"empty object", JSONValue::object(), "{}"},
        {"empty array", JSONValue::array(), "[]"},
        {"slash unescaped", JSONValue("a/b"), "\"a/b\""},
        {"escapes", JSONValue("q\"b\\n\n\t\x01"), "\"q\\\"b\\\\n\\n\\t\\u0001\""},
        {"invalid utf-8 replaced",
         JSONValue(std::string("a\xFF"
                               "b")),
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"keys sorted at every level",
         JSONValue::object(
             {{"b", 1}, {"a", JSONValue::object({{"z", 1}, {"y", JSONValue::array({2, "x"})}})}}),
         "{\"a\":{\"y\":[2,\"x\"],\"z\":1},\"b\":1}"},
        {"later duplicate key wins", JSONValue::object({{"k", 1}, {"k", 2}}), "{\"k\":2}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.write(), c.text) << c.name;
}

TEST(JSONValueWrite, LargeWholeNumbersTakeTheFloatPathAndReadBack) {
    for (double x : {1e15, -1e15, 123456789012345678.0, 1e300, 0.1, 5e-324}) {
        std::string text = JSONValue(x).write();
        EXPECT_EQ(JSONValue::parse(text), JSONValue(x)) << text;
    }
}

TEST(JSONValueWrite, TenToTheFifteenIsNotWrittenAsAnInteger) {
    EXPECT_NE(JSONValue(1e15).write(), "1000000000000000");
    EXPECT_NE(JSONValue(-1e15).write(), "-1000000000000000");
}

TEST(JSONValueWrite, NonFiniteNumbersFail) {
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double x : bad) {
        EXPECT_THROW((void)JSONValue(x).write(), JSONError);
        EXPECT_THROW((void)JSONValue::object({{"deep", JSONValue::array({1, x})}}).write(), JSONError);
    }
}

TEST(JSONValueRead, CasesAndKinds) {
    EXPECT_EQ(JSONValue::parse("true").kind(), JSONValue::Kind::boolean);
    EXPECT_EQ(JSONValue::parse("\"true\"").kind(), JSONValue::Kind::string);
    EXPECT_EQ(JSONValue::parse("12").kind(), JSONValue::Kind::number);
    EXPECT_EQ(JSONValue::parse("12").write(), "12");
    EXPECT_EQ(JSONValue::parse("18446744073709551615"), JSONValue(18446744073709551615.0));
    EXPECT_EQ(JSONValue::parse("-9223372036854775808"), JSONValue(-9223372036854775808.0));
    EXPECT_FALSE(JSONValue::parse("1").asBool());
    EXPECT_FALSE(JSONValue::parse("\"true\"").asBool());
    EXPECT_EQ(JSONValue::parse(" {\"a\" : [1, null] } ").write(), "{\"a\":[1,null]}");
}

TEST(JSONValueRead, MalformedTextsFail) {
    using namespace std::string_view_literals;
    // A raw NUL byte is never valid JSON, wherever it stands.
    for (std::string_view text :
         {""sv, "{"sv, "[1,]"sv, "1 2"sv, "{\"a\":}"sv, "nul"sv, "'a'"sv, "{1:2}"sv, "\"\xFF\""sv, "1e400"sv,
          "123\0"sv, "123\0true"sv, "\0"sv, "\"a\0b\""sv, "[1,\0 2]"sv})
        EXPECT_THROW((void)JSONValue::parse(text), JSONError) << testing::PrintToString(std::string(text));
}

TEST(JSONValueRead, ANulByteIsNamedInTheError) {
    try {
        (void)JSONValue::parse(std::string_view("123\0true", 8));
        FAIL() << "parsed";
    } catch (const JSONError& e) {
        EXPECT_STREQ(e.what(), "a raw NUL byte at offset 3 (JSON text never holds one)");
    }
}

TEST(JSONValueRead, NestingIsCappedAt512) {
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW((void)JSONValue::parse(nested(512)));
    EXPECT_THROW((void)JSONValue::parse(nested(513)), JSONError);
    // Hostile depth must fail cleanly, not overflow the stack.
    EXPECT_THROW((void)JSONValue::parse(std::string(200000, '[')), JSONError);
    EXPECT_THROW((void)JSONValue::parse(nested(100000)), JSONError);
}

struct NumberCase {
    JSONValue value;
    std::optional<double> asDouble;
    std::optional<int64_t> asInt;
};

TEST(JSONValueAccessors, NumbersFromNumbersAndStrings) {
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {JSONValue("12"), 12.0, 12},
        {JSONValue(" 12"), std::nullopt, std::nullopt},
        {JSONValue("12 "), std::nullopt, std::nullopt},
        {JSONValue("\t12"), std::nullopt, std::nullopt},
        {JSONValue(""), std::nullopt, std::nullopt},
        {JSONValue("2.5"), 2.5, 3},
        {JSONValue("-2.5"), -2.5, -3},
        {JSONValue(2.5), 2.5, 3},
        {JSONValue(-2.4), -2.4, -2},
        {JSONValue("1e3"), 1000.0, 1000},
        {JSONValue("0x10"), 16.0, 16},
        {JSONValue("inf"), inf, std::nullopt},
        {JSONValue("1e400"), std::nullopt, std::nullopt},
        {JSONValue("1e-400"), std::nullopt, std::nullopt},
        {JSONValue(1e300), 1e300, std::nullopt},
        {JSONValue(inf), inf, std::nullopt},
        {JSONValue(9223372036854775808.0), 9223372036854775808.0, std::nullopt},
        {JSONValue(-9223372036854775808.0), -9223372036854775808.0, INT64_MIN},
        {JSONValue("12abc"), std::nullopt, std::nullopt},
        {JSONValue("1,5"), std::nullopt, std::nullopt},
        {JSONValue(true), std::nullopt, std::nullopt},
        {JSONValue(), std::nullopt, std::nullopt},
        {JSONValue::array({1}), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(taluvar::codec::describeValue(c.value));
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asInt(), c.asInt);
    }
    EXPECT_FALSE(JSONValue("nan").asInt());
    EXPECT_TRUE(std::isnan(*JSONValue("nan").asDouble()));
}

TEST(JSONValueAccessors, StringNumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 missing: run scripts/setup";
    EXPECT_EQ(JSONValue("2.5").asDouble(), 2.5);
    EXPECT_EQ(JSONValue("1,5").asDouble(), std::nullopt);
    EXPECT_EQ(JSONValue(2.5).write(), "2.5");
    EXPECT_EQ(JSONValue::parse("0.25"), JSONValue(0.25));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(JSONValueAccessors, SubscriptAndTypedAccessors) {
    JSONValue object = JSONValue::object({{"n", nullptr}, {"s", "x"}});
    ASSERT_NE(object["n"], nullptr);
    EXPECT_TRUE(object["n"]->isNull());
    EXPECT_EQ(object["missing"], nullptr);
    EXPECT_EQ(JSONValue::array({1})["n"], nullptr);
    EXPECT_EQ(JSONValue("s")["n"], nullptr);
    EXPECT_EQ(JSONValue()["n"], nullptr);
    EXPECT_EQ(object["s"]->asString(), "x");
    EXPECT_EQ(JSONValue(1).asString(), std::nullopt);
    EXPECT_EQ(JSONValue::object().asArray(), nullptr);
}

TEST(JSONValueEquality, ByCaseAndContent) {
    EXPECT_EQ(JSONValue::parse("{\"a\":1,\"b\":[true,null]}"),
              JSONValue::parse("{\"b\":[true,null],\"a\":1}"));
    EXPECT_NE(JSONValue(std::nan("")), JSONValue(std::nan("")));
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    EXPECT_NE(JSONValue(1), JSONValue(true));
    EXPECT_NE(JSONValue("1"), JSONValue(1));
    EXPECT_NE(JSONValue::array({1, 2}), JSONValue::array({2, 1}));
    EXPECT_EQ(JSONValue(), JSONValue(nullptr));
    JSONValue copy = JSONValue::object({{"a", JSONValue::array({1})}});
    JSONValue other = copy;
    other.asObject()->at("a").asArray()->push_back(2);
    EXPECT_NE(copy, other);
}

}  // namespace
