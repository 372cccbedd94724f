#include "core/system/LogRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace taluvar;

namespace {

// Each category's threshold, in enum order, as a short text: d, i, w or - (off).
std::string thresholds(const LogRule& rule) {
    std::string out;
    for (size_t i = 0; i < logCategoryCount; ++i) {
        const std::optional<LogLevel> level = rule.threshold(static_cast<LogCategory>(i));
        out.push_back(!level ? '-' : *level == LogLevel::debug ? 'd' : *level == LogLevel::info ? 'i' : 'w');
    }
    return out;
}

}  // namespace

TEST(LogRule, ParsesCategoriesAndLevelsLaterItemsWinAndIgnoresWhatItCannotRead) {
    // Categories in order: session runtime platform brain app audio keychain.
    struct Case {
        std::string text;
        std::string thresholds;
        std::vector<std::string> ignored;
    };
    const std::vector<Case> cases = {
        {"", "iiiiiii", {}},
        {"platform.debug", "iidiiii", {}},
        {"audio=off", "iiiii-i", {}},
        {" platform.debug , audio=off ,", "iidii-i", {}},
        {"*.warning", "wwwwwww", {}},
        {"*=off,brain.debug", "---d---", {}},
        {"brain.debug,*.info", "iiiiiii", {}},
        {"runtime.warning,runtime.debug", "idiiiii", {}},
        // Unknown category, unknown level, no level, empty parts on either side.
        {"capture.debug,runtime.loud,app,.info,keychain.,brain.warning",
         "iiiwiii",
         {"capture.debug", "runtime.loud", "app", ".info", "keychain."}},
        // Names are exact: no other case, no level after the level.
        {"Platform.debug,platform.DEBUG,platform.debug.x",
         "iiiiiii",
         {"Platform.debug", "platform.DEBUG", "platform.debug.x"}},
    };
    for (const Case& c : cases) {
        const LogRule::Parsed parsed = LogRule::parse(c.text);
        EXPECT_EQ(thresholds(parsed.rule), c.thresholds) << c.text;
        EXPECT_EQ(parsed.ignored, c.ignored) << c.text;
        EXPECT_EQ(parsed.warning().has_value(), !c.ignored.empty()) << c.text;
    }
}

TEST(LogRule, ShowsTheThresholdAndAboveAndNamesEveryIgnoredItemOnOneLine) {
    const LogRule::Parsed parsed = LogRule::parse("audio.warning,keychain=off,x.y,app.debug,z");
    const LogRule& rule = parsed.rule;
    EXPECT_FALSE(rule.shows(LogCategory::audio, LogLevel::info));
    EXPECT_TRUE(rule.shows(LogCategory::audio, LogLevel::warning));
    EXPECT_FALSE(rule.shows(LogCategory::keychain, LogLevel::warning));
    EXPECT_TRUE(rule.shows(LogCategory::app, LogLevel::debug));
    EXPECT_FALSE(rule.shows(LogCategory::session, LogLevel::debug));
    EXPECT_TRUE(rule.shows(LogCategory::session, LogLevel::info));
    EXPECT_EQ(parsed.warning(),
              "NORAVEL_LOG: ignored \"x.y\", \"z\" (items are CATEGORY.LEVEL; LEVEL is debug, "
              "info, warning or off)");
}
