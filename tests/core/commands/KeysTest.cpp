#include "core/commands/Keys.h"

#include <gtest/gtest.h>

#include <set>

namespace taluvar {
namespace {

using Names = std::vector<std::string>;

TEST(KeysTest, TablesHaveTheirSizesAndAreConsistent) {
    EXPECT_EQ(Keys::codes().size(), 87u);
    EXPECT_EQ(Keys::aliases().size(), 40u);
    EXPECT_EQ(Keys::modifierFlags().size(), 9u);
    EXPECT_EQ(Keys::modifiers().size(), 9u);
    std::set<uint16_t> seen;
    for (const auto& [name, code] : Keys::codes()) {
        EXPECT_TRUE(seen.insert(code).second) << "code " << code << " used twice";
        EXPECT_FALSE(Keys::aliases().contains(name)) << name;
    }
    for (const auto& [alias, canonical] : Keys::aliases())
        EXPECT_TRUE(Keys::codes().contains(canonical)) << alias << " -> " << canonical;
    for (const auto& [name, mask] : Keys::modifierFlags()) {
        EXPECT_TRUE(Keys::codes().contains(name)) << name;
        EXPECT_TRUE(Keys::modifiers().contains(name)) << name;
    }
    EXPECT_FALSE(Keys::codes().contains("+"));
}

TEST(KeysTest, CodesKeepTheVirtualKeyCodes) {
    const std::pair<const char*, uint16_t> cases[] = {
        {"a", 0},         {"b", 11},     {"m", 46},        {"0", 29},      {"5", 23},
        {"=", 24},        {"'", 39},     {"\\", 42},       {"`", 50},      {"return", 36},
        {"tab", 48},      {"space", 49}, {"delete", 51},   {"escape", 53}, {"forwarddelete", 117},
        {"left", 123},    {"up", 126},   {"f1", 122},      {"f5", 96},     {"f12", 111},
        {"mute", 74},     {"cmd", 55},   {"rightcmd", 54}, {"fn", 63},     {"rightcontrol", 62},
        {"capslock", 57},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(Keys::code(name), code) << name;
    EXPECT_EQ(Keys::escapeKeyCode, 53);
    EXPECT_EQ(Keys::code("escape"), Keys::escapeKeyCode);
    EXPECT_FALSE(Keys::code("Escape").has_value());
}

TEST(KeysTest, Normalize) {
    const std::pair<const char*, const char*> cases[] = {
        {"Enter", "return"},
        {"ESC", "escape"},
        {"\tTab\t", "tab"},
        {"rightcmd", "rightcmd"},
        {"del", "forwarddelete"},
        {"backspace", "delete"},
        {"\u2318", "cmd"},
        {"\u21E7", "shift"},
        {"PgUp", "pageup"},
        {"plus", "="},
        {"quote", "'"},
        {"grave", "`"},
        {" F5 ", "f5"},
        {"\u00A0alt\u3000", "option"},
        {"A", "a"},
        {"\\", "\\"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(Keys::normalize(input), expected) << input;
    for (const char* bad : {"", "  ", "+", "hyper", "\n", "a\n", "f13", "\u2318\u21E7"})
        EXPECT_FALSE(Keys::normalize(bad).has_value()) << bad;
}

TEST(KeysTest, ParseCombo) {
    const std::pair<const char*, Names> cases[] = {
        {"Cmd + Shift + A", {"cmd", "shift", "a"}},
        {"ctrl+alt+del", {"control", "option", "forwarddelete"}},
        {"\u2318+c", {"cmd", "c"}},
        {"cmd++", {"cmd", "="}},
        {"cmd+plus", {"cmd", "="}},
        {"F5", {"f5"}},
        {"shift+shift", {"shift", "shift"}},
        {"\tcmd+c ", {"cmd", "c"}},
        {"cmd+-", {"cmd", "-"}},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(Keys::parseCombo(input), expected) << input;
    for (const char* bad : {"+", "++", "cmd+", "", "a b",
                            "\u2318\u21E7"
                            "4",
                            "cmd+ +", "cmd+hyper", "+a"})
        EXPECT_FALSE(Keys::parseCombo(bad).has_value()) << bad;
}

TEST(KeysTest, IsModifierTakesTheNameAsWritten) {
    EXPECT_TRUE(Keys::isModifier("shift"));
    EXPECT_TRUE(Keys::isModifier("rightshift"));
    EXPECT_FALSE(Keys::isModifier("Shift"));
    EXPECT_FALSE(Keys::isModifier("capslock"));
    EXPECT_FALSE(Keys::isModifier("ctrl"));
}

TEST(KeysTest, Flags) {
    EXPECT_EQ(Keys::flags(Names{"cmd", "shift", "a"}), 0x120000u);
    EXPECT_EQ(Keys::flags(Names{"rightoption", "option"}), 0x80000u);
    EXPECT_EQ(Keys::flags(Names{"fn", "control", "rightcmd"}), 0x940000u);
    EXPECT_EQ(Keys::flags(Names{}), 0u);
    EXPECT_EQ(Keys::flags(Names{"a", "Shift"}), 0u);
}

}  // namespace
}  // namespace taluvar
