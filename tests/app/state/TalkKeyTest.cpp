#include "app/state/TalkKey.h"

#include <gtest/gtest.h>

namespace taluvar {
namespace {

using namespace TalkKeys;

TEST(TalkKey, RawValuesLabelsAndWatchKinds) {
    struct Case {
        TalkKey key;
        const char* raw;
        const char* label;
        Watch watch;
    };
    const Case cases[] = {
        {TalkKey::rightOption, "right-option", "Right Alt", Watch::modifierHold},
        {TalkKey::fnKey, "fn", "Fn", Watch::modifierHold},
        {TalkKey::rightCommand, "right-command", "Right Super", Watch::modifierHold},
        {TalkKey::f5, "f5", "F5", Watch::hotKey},
        {TalkKey::ctrlShiftSpace, "ctrl-shift-space", "Ctrl+Shift+Space", Watch::hotKey},
        {TalkKey::ctrlOptSpace, "ctrl-opt-space", "Ctrl+Alt+Space", Watch::hotKey},
        {TalkKey::optSpace, "opt-space", "Alt+Space", Watch::hotKey},
        {TalkKey::ctrlSpace, "ctrl-space", "Ctrl+Space", Watch::hotKey},
        {TalkKey::custom, "custom", "Ctrl+Super+A", Watch::hotKey},
        {TalkKey::none, "none", "Off", Watch::nothing},
    };
    ASSERT_EQ(std::size(cases), allTalkKeys.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allTalkKeys[i], c.key);
        EXPECT_EQ(rawValue(c.key), c.raw);
        EXPECT_EQ(fromRaw(c.raw), c.key);
        EXPECT_EQ(label(c.key, 0, 0x1100), c.label) << c.raw;
        EXPECT_EQ(watch(c.key), c.watch) << c.raw;
    }
    for (const char* other : {"Right-Option", "", "f6", "custom "}) EXPECT_FALSE(fromRaw(other)) << other;
}

TEST(TalkKey, KeyNamesAndFormatting) {
    EXPECT_EQ(format(0, 0x1100), "Ctrl+Super+A");
    EXPECT_EQ(format(110, 0), "Key110");
    EXPECT_EQ(format(49, 0x1000 | 0x800 | 0x200 | 0x100), "Ctrl+Alt+Shift+Super+Space");
    const std::pair<uint32_t, const char*> names[] = {{0, "A"},
                                                      {6, "Z"},
                                                      {29, "0"},
                                                      {25, "9"},
                                                      {51, "Backspace"},
                                                      {117, "Delete"},
                                                      {53, "Esc"},
                                                      {42, "\\"},
                                                      {122, "F1"},
                                                      {80, "F19"},
                                                      {64, "F17"},
                                                      {126, "↑"},
                                                      {115, "Home"},
                                                      {121, "Page Down"},
                                                      {114, "Insert"},
                                                      {83, "Keypad 1"},
                                                      {4294967295u, "Key4294967295"}};
    for (const auto& [code, name] : names) EXPECT_EQ(keyName(code), name) << code;
    int functionKeys = 0;
    for (uint32_t code = 0; code < 256; ++code) functionKeys += isFunctionKey(code);
    EXPECT_EQ(functionKeys, 19);
    EXPECT_TRUE(isFunctionKey(122) && isFunctionKey(79) && !isFunctionKey(49));
}

TEST(TalkKey, Keycaps) {
    using Caps = std::vector<TalkKeyCap>;
    const TalkKeyCap control{std::nullopt, "Ctrl", true}, option{std::nullopt, "Alt", true},
        shift{std::nullopt, "Shift", true}, command{std::nullopt, "Super", true},
        space{std::nullopt, "space", true};
    EXPECT_EQ(caps(TalkKey::rightOption, 0, 0), (Caps{{"right", "Alt", true}}));
    EXPECT_EQ(caps(TalkKey::fnKey, 0, 0), (Caps{{std::nullopt, "Fn", false}}));
    EXPECT_EQ(caps(TalkKey::rightCommand, 0, 0), (Caps{{"right", "Super", true}}));
    EXPECT_EQ(caps(TalkKey::f5, 0, 0), (Caps{{std::nullopt, "F5", false}}));
    EXPECT_EQ(caps(TalkKey::ctrlShiftSpace, 0, 0), (Caps{control, shift, space}));
    EXPECT_EQ(caps(TalkKey::ctrlOptSpace, 0, 0), (Caps{control, option, space}));
    EXPECT_EQ(caps(TalkKey::optSpace, 0, 0), (Caps{option, space}));
    EXPECT_EQ(caps(TalkKey::ctrlSpace, 0, 0), (Caps{control, space}));
    EXPECT_EQ(caps(TalkKey::custom, 49, 0x900), (Caps{option, command, {std::nullopt, "Space", true}}));
    EXPECT_EQ(caps(TalkKey::custom, 122, 0), (Caps{{std::nullopt, "F1", false}}));
    EXPECT_EQ(caps(TalkKey::custom, 109, 0), (Caps{{std::nullopt, "F10", true}}));
    EXPECT_EQ(caps(TalkKey::custom, 123, 0x1200), (Caps{control, shift, {std::nullopt, "←", false}}));
    EXPECT_TRUE(caps(TalkKey::none, 0, 0).empty());
}

TEST(TalkKey, LabelsAndKeycapsUseThePCKeyboardsNames) {
    const char* foreign[] = {"⌥", "⌘", "⌃", "⇧", "⌫", "⌦", "option", "command", "control", "globe"};
    auto check = [&](const std::string& text, const std::string& where) {
        for (const char* f : foreign) EXPECT_EQ(text.find(f), std::string::npos) << where << ": " << text;
    };
    for (TalkKey key : allTalkKeys) {
        for (uint32_t mods = 0; mods <= 0xF; ++mods) {
            const uint32_t mask = (mods & 1 ? controlMask : 0) | (mods & 2 ? optionMask : 0) |
                                  (mods & 4 ? shiftMask : 0) | (mods & 8 ? commandMask : 0);
            for (uint32_t code : {0u, 49u, 51u, 117u, 122u}) {
                const std::string where =
                    std::string(rawValue(key)) + " " + std::to_string(code) + "/" + std::to_string(mask);
                check(label(key, code, mask), where);
                for (const TalkKeyCap& cap : caps(key, code, mask)) {
                    check(cap.main, where);
                    check(cap.small.value_or(""), where);
                }
            }
        }
    }
}

TEST(TalkKey, ModifierMasks) {
    EXPECT_EQ(carbonModifiers(0x100000 | 0x80000 | 0x40000 | 0x20000), 0x100u | 0x800u | 0x1000u | 0x200u);
    // Function (0x800000) and caps lock (0x10000) are dropped.
    EXPECT_EQ(carbonModifiers(0x800000 | 0x20000), 0x200u);
    EXPECT_EQ(carbonModifiers(0x10000), 0u);
    EXPECT_EQ(symbolicMask(0x1000), 0x40000u);
    EXPECT_EQ(symbolicMask(0x800), 0x80000u);
    EXPECT_EQ(symbolicMask(0x200), 0x20000u);
    EXPECT_EQ(symbolicMask(0x100), 0x100000u);
    EXPECT_EQ(symbolicMask(0x1800), 0xC0000u);
}

TEST(TalkKey, ClashWithAnEnabledSystemShortcut) {
    auto store = [](JSONValue enabled, JSONValue parameters) {
        return JSONValue::object(
            {{"60", JSONValue::object({{"enabled", enabled},
                                       {"value", JSONValue::object({{"parameters", parameters},
                                                                    {"type", "standard"}})}})}});
    };
    const JSONValue ctrlSpace = JSONValue::array({32, 49, 0x40000});
    EXPECT_TRUE(takenBySystem(TalkKey::ctrlSpace, 0, 0, store(true, ctrlSpace)));
    EXPECT_TRUE(takenBySystem(TalkKey::ctrlSpace, 0, 0, store(1, JSONValue::array({65535, 49, 0x40000}))));
    EXPECT_TRUE(takenBySystem(TalkKey::custom, 49, 0x1000, store(true, ctrlSpace)));
    EXPECT_FALSE(takenBySystem(TalkKey::ctrlSpace, 0, 0, store(false, ctrlSpace)));
    EXPECT_FALSE(takenBySystem(TalkKey::ctrlSpace, 0, 0, store(0, ctrlSpace)));
    EXPECT_FALSE(takenBySystem(TalkKey::ctrlSpace, 0, 0, store("true", ctrlSpace)));
    EXPECT_FALSE(takenBySystem(TalkKey::optSpace, 0, 0, store(true, ctrlSpace)));
    EXPECT_FALSE(takenBySystem(TalkKey::ctrlSpace, 0, 0, store(true, JSONValue::array({32, 49}))));
    EXPECT_FALSE(
        takenBySystem(TalkKey::ctrlSpace, 0, 0, store(true, JSONValue::array({32, 49, 0x40000, 1}))));
    EXPECT_FALSE(takenBySystem(TalkKey::ctrlSpace, 0, 0, store(true, JSONValue::array({32, "49", 0x40000}))));
    EXPECT_FALSE(takenBySystem(TalkKey::ctrlSpace, 0, 0, store(true, JSONValue::array({32.5, 49, 0x40000}))));
    // The modifier holds and none never clash; neither does a desktop without a shortcut store.
    for (TalkKey key : {TalkKey::rightOption, TalkKey::fnKey, TalkKey::rightCommand, TalkKey::none})
        EXPECT_FALSE(takenBySystem(key, 49, 0x1000, store(true, ctrlSpace)));
    EXPECT_FALSE(takenBySystem(TalkKey::ctrlSpace, 0, 0, std::nullopt));
    EXPECT_FALSE(takenBySystem(TalkKey::ctrlSpace, 0, 0, JSONValue::array({1})));
}

}  // namespace
}  // namespace taluvar
