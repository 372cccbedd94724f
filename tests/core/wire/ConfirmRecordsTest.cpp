#include "core/wire/ConfirmRecords.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

using namespace taluvar;
using namespace taluvar::test;

namespace {

TEST(ConfirmRecords, RequestDecodes) {
    struct Case {
        const char* payload;
        ConfirmRequest expected;
    };
    const Case cases[] = {
        {R"({"confirm_id":"k1","summary":"Send the mail","countdown_s":5})",
         {"k1", std::nullopt, "Send the mail", 5.0}},
        {R"({"confirm_id":"k1","cmd_id":null,"summary":"s","countdown_s":2.5,"risk":"x"})",
         {"k1", std::nullopt, "s", 2.5}},
        {R"({"confirm_id":"k1","cmd_id":"c3","summary":"","countdown_s":-1})",
         {"k1", std::string("c3"), "", -1}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeText<ConfirmRequest>(c.payload), c.expected) << c.payload;

    expectRejected<ConfirmRequest>({
        R"({"confirm_id":"k1","summary":"s"})",
        R"({"confirm_id":"k1","countdown_s":5})",
        R"({"summary":"s","countdown_s":5})",
        R"({"confirm_id":"k1","summary":"s","countdown_s":"5"})",
        R"({"confirm_id":"k1","summary":"s","countdown_s":null})",
        R"({"confirm_id":"k1","summary":"s","countdown_s":5,"cmd_id":5})",
        R"({"confirm_id":1,"summary":"s","countdown_s":5})",
        R"("k1")",
    });
}

TEST(ConfirmRecords, ReplyGoldenAndStrict) {
    EXPECT_EQ(encodeText(ConfirmReply{"k/1", true}), R"({"approved":true,"confirm_id":"k/1"})");
    EXPECT_EQ(encodeText(ConfirmReply{"k1", false}), R"({"approved":false,"confirm_id":"k1"})");
    EXPECT_EQ(decodeText<ConfirmReply>(R"({"approved":false,"confirm_id":"k"})"), (ConfirmReply{"k", false}));
    expectRejected<ConfirmReply>({R"({"approved":1,"confirm_id":"k"})",
                                  R"({"approved":"true","confirm_id":"k"})", R"({"confirm_id":"k"})",
                                  R"({"approved":true})"});
    EXPECT_EQ(encodeText(ConfirmRequest{"k", std::nullopt, "Pay", 10}),
              R"({"confirm_id":"k","countdown_s":10,"summary":"Pay"})");
}

TEST(ConfirmRecords, SafetyEvent) {
    auto bare = decodeText<SafetyEvent>(R"({"cmd_id":"c1"})");
    EXPECT_EQ(bare, (SafetyEvent{"c1", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_FALSE(bare.isBlock());
    auto full =
        decodeText<SafetyEvent>(R"({"cmd_id":"c1","risk":0.75,"outcome":"block","reason":"Pays money"})");
    EXPECT_EQ(full, (SafetyEvent{"c1", 0.75, std::string("block"), std::string("Pays money")}));
    EXPECT_EQ(encodeText(SafetyEvent{"c", 1.0, std::nullopt, std::string("r")}),
              R"({"cmd_id":"c","reason":"r","risk":1})");
    expectRejected<SafetyEvent>({R"({"risk":1})", R"({"cmd_id":"c","risk":"high"})",
                                 R"({"cmd_id":"c","outcome":true})", R"({"cmd_id":"c","reason":["a"]})"});
}

TEST(ConfirmRecords, BlockMessage) {
    EXPECT_FALSE((SafetyEvent{"c", std::nullopt, std::string("Block"), std::nullopt}.isBlock()));
    EXPECT_FALSE((SafetyEvent{"c", std::nullopt, std::string("block "), std::nullopt}.isBlock()));
    SafetyEvent block{"c", std::nullopt, std::string("block"), std::nullopt};
    EXPECT_TRUE(block.isBlock());
    EXPECT_EQ(block.blockMessage(), "Blocked for safety");

    block.reason = std::string(60, 'r');
    EXPECT_EQ(block.blockMessage(), std::string(40, 'r'));
    // Characters as the user sees them: each flag is two code points, eight bytes.
    std::string flags;
    for (int i = 0; i < 45; ++i) flags += "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    block.reason = flags;
    EXPECT_EQ(block.blockMessage(), flags.substr(0, 40 * 8));
    block.reason = std::string("");
    EXPECT_EQ(block.blockMessage(), "");
}

}  // namespace
