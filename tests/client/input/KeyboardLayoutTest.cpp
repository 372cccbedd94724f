#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/input/KeyboardLayout.h"
#include "core/commands/Keys.h"

namespace taluvar {
namespace {

struct LayoutFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform platform = desktop->platform();
    KeyboardLayout layout{platform.keyboardLayouts};
};

TEST_F(LayoutFixture, ResolvesCharactersInTheCurrentLayout) {
    desktop->setLayouts(sim::usLayout(), sim::usLayout());
    struct Case {
        const char* name;
        std::optional<uint16_t> us;
        std::optional<uint16_t> fr;
    };
    const Case cases[] = {
        {"a", 0, 12},
        {"A", 0, 12},
        {"q", 12, 0},
        {"1", 18, 83},  // French types 1 unshifted only on the keypad
        {"=", 24, 44},
        {"!", {}, 28},
        {"return", 36, 36},
        {"Return", {}, {}},  // names other than one character are taken as written
        {"f5", Keys::code("f5"), Keys::code("f5")},
    };
    for (const auto& c : cases) EXPECT_EQ(layout.resolve(c.name), c.us) << "us " << c.name;
    desktop->setLayouts(sim::frenchLayout(), sim::usLayout());
    for (const auto& c : cases) EXPECT_EQ(layout.resolve(c.name), c.fr) << "fr " << c.name;
    EXPECT_EQ(layout.currentLayoutID(), "fr");
    EXPECT_EQ(layout.keyCode("é"), 19);
    EXPECT_EQ(layout.keyCode("return"), std::nullopt);
}

TEST_F(LayoutFixture, BuildsOncePerLayoutAndFallsBackForInputMethods) {
    desktop->setLayouts(sim::usLayout(), sim::usLayout());
    (void)layout.resolve("a");
    (void)layout.resolve("b");
    EXPECT_EQ(layout.builds(), 1);
    desktop->setLayouts(sim::frenchLayout(), sim::usLayout());
    EXPECT_EQ(layout.resolve("a"), 12);
    EXPECT_EQ(layout.builds(), 2);

    // An input method without key data: the ASCII-capable layout's table.
    desktop->setLayouts(KeyLayoutData{"pinyin", std::nullopt}, sim::frenchLayout());
    EXPECT_EQ(layout.resolve("a"), 12);
    EXPECT_EQ(layout.currentLayoutID(), "pinyin");

    // No layout at all: the fixed codes.
    desktop->setLayouts(std::nullopt, std::nullopt);
    EXPECT_EQ(layout.resolve("a"), Keys::code("a"));
    EXPECT_EQ(layout.keyCode("a"), std::nullopt);
}

TEST(KeyboardLayoutTable, LowestCodeWinsAndControlCharactersStayOut) {
    auto t = KeyboardLayout::table(sim::usLayout());
    EXPECT_EQ(t.at("1"), 18);  // not keypad 83
    EXPECT_EQ(t.at("="), 24);  // not keypad 81
    EXPECT_EQ(t.count("\r"), 0u);
    EXPECT_EQ(t.count("\t"), 0u);
    EXPECT_EQ(t.at(" "), 49);
}

}  // namespace
}  // namespace taluvar
