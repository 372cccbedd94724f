#include "app/shell/LaunchArguments.h"

#include <gtest/gtest.h>

namespace taluvar {
namespace {

using Args = std::vector<std::string>;

TEST(LaunchArguments, TheFirstShotWithANameChoosesTheScreenAndALoneShotStartsTheApplication) {
    struct Case {
        Args argv;
        std::optional<std::string> shot;
    };
    const Case cases[] = {
        {{"noravel"}, std::nullopt},
        {{"noravel", "--shot"}, std::nullopt},
        {{"noravel", "--shot", "popover"}, "popover"},
        {{"noravel", "--shot", "popover", "--shot", "history"}, "popover"},
        {{"noravel", "--theme", "dark", "--shot", "history", "--live"}, "history"},
        // A name that looks like an option is still the name.
        {{"noravel", "--shot", "--live"}, "--live"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LaunchArguments(c.argv).shot(), c.shot) << c.argv.size();
    }
}

TEST(LaunchArguments, OnlyAnOptionsFirstOccurrenceCountsAndOneWithoutAValueIsIgnored) {
    LaunchArguments args(
        {"noravel", "--shot", "popover", "--theme", "dark", "--theme", "light", "--frame-file"});
    EXPECT_EQ(args.value("--theme"), "dark");
    EXPECT_EQ(args.value("--frame-file"), std::nullopt);
    EXPECT_EQ(args.value("--icon"), std::nullopt);
    EXPECT_TRUE(args.has("--frame-file"));
    EXPECT_FALSE(args.has("--live"));
}

TEST(LaunchArguments, ComesFromArgcAndArgvInOrder) {
    const char* argv[] = {"/usr/bin/noravel", "--shot", "history"};
    LaunchArguments args = LaunchArguments::from(3, argv);
    EXPECT_EQ(args.argv(), (Args{"/usr/bin/noravel", "--shot", "history"}));
}

}  // namespace
}  // namespace taluvar
