#include "app/voice/ShortcutRecorder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/commands/Keys.h"

namespace taluvar {
namespace {

using Outcome = ShortcutRecorder::Outcome;

constexpr uint16_t space = 49, f5 = 96, f19 = 80, escape = 53, keyA = 0;
constexpr uint64_t capsLockFlag = 0x10000, functionFlag = Keys::functionMask;

struct Recorder {
    std::vector<std::pair<uint32_t, uint32_t>> recorded;
    int changes = 0;
    ShortcutRecorder recorder{[this](uint32_t code, uint32_t mods) {
        // The control is idle before the combination is handed on.
        EXPECT_FALSE(recorder.recording());
        recorded.emplace_back(code, mods);
    }};
    Recorder() {
        recorder.onStateChanged = [this] { ++changes; };
    }
};

TEST(ShortcutRecorder, AcceptsACombinationWithAModifierOrAFunctionKey) {
    struct Case {
        std::optional<uint16_t> code;
        uint64_t flags;
        Outcome outcome;
        uint32_t mods;
    };
    const Case cases[] = {
        {space, 0, Outcome::refused, 0},
        {space, Keys::controlMask, Outcome::recorded, 0x1000},
        {f5, 0, Outcome::recorded, 0},
        {f5, Keys::shiftMask, Outcome::recorded, 0x200},
        {f19, 0, Outcome::recorded, 0},
        {keyA, Keys::commandMask | Keys::optionMask, Outcome::recorded, 0x900},
        {keyA, Keys::controlMask | Keys::optionMask | Keys::shiftMask | Keys::commandMask, Outcome::recorded,
         0x1B00},
        // Caps Lock and Fn are not modifiers of a shortcut; low device bits neither.
        {keyA, capsLockFlag, Outcome::refused, 0},
        {keyA, functionFlag, Outcome::refused, 0},
        {keyA, functionFlag | Keys::shiftMask, Outcome::recorded, 0x200},
        {keyA, 0x0000FFFF, Outcome::refused, 0},
        // A key with no code of its own cannot be registered.
        {std::nullopt, Keys::controlMask, Outcome::refused, 0},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.recorder.click();
        EXPECT_EQ(r.recorder.keyDown({c.code, c.flags, false}), c.outcome)
            << c.code.value_or(-1) << " " << c.flags;
        if (c.outcome == Outcome::recorded) {
            EXPECT_EQ(r.recorded, (std::vector<std::pair<uint32_t, uint32_t>>{{*c.code, c.mods}}));
            EXPECT_FALSE(r.recorder.recording());
        } else {
            EXPECT_TRUE(r.recorded.empty());
            EXPECT_TRUE(r.recorder.recording()) << "a refusal stays armed";
        }
    }
}

TEST(ShortcutRecorder, EscCancelsModifiersAloneWaitAndIdleKeysPass) {
    Recorder r;
    EXPECT_EQ(r.recorder.keyDown({space, Keys::controlMask, false}), Outcome::passed);
    EXPECT_FALSE(ShortcutRecorder::consumes(Outcome::passed));

    r.recorder.click();
    EXPECT_EQ(r.recorder.keyDown({escape, Keys::commandMask, false}), Outcome::cancelled);
    EXPECT_FALSE(r.recorder.recording());
    EXPECT_TRUE(r.recorded.empty()) << "Esc is never recorded";

    r.recorder.click();
    EXPECT_EQ(r.recorder.keyDown({56, Keys::shiftMask, true}), Outcome::ignored);
    EXPECT_TRUE(r.recorder.recording());
    EXPECT_EQ(r.recorder.keyDown({space, Keys::shiftMask, false}), Outcome::recorded);
    // The key's auto-repeat reaches the application again.
    EXPECT_EQ(r.recorder.keyDown({space, Keys::shiftMask, false}), Outcome::passed);
    EXPECT_EQ(r.recorded.size(), 1u);

    // A second click disarms; each start and stop is reported.
    r.changes = 0;
    r.recorder.click();
    r.recorder.click();
    EXPECT_FALSE(r.recorder.recording());
    EXPECT_EQ(r.changes, 2);
}

TEST(ShortcutRecorder, TitleFollowsTheState) {
    Recorder r;
    EXPECT_EQ(r.recorder.title(std::nullopt), "Record shortcut…");
    EXPECT_EQ(r.recorder.title("⌃⌥K"), "⌃⌥K");
    r.recorder.click();
    EXPECT_EQ(r.recorder.title("⌃⌥K"), "Press shortcut… (Esc to cancel)");
}

}  // namespace
}  // namespace taluvar
