#include "app/kit/FormatDuration.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "app/kit/CFormat.h"
#include "app/kit/InputModeTexts.h"

using namespace taluvar;

TEST(FormatDuration, FirstRuleThatApplies) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.0 s"},     {9.94, "9.9 s"}, {9.96, "10.0 s"},    {10, "10 s"},      {59.4, "59 s"},
        {59.6, "60 s"},   {60, "1 min"},   {89, "1 min"},       {90, "2 min"},     {150, "2 min"},
        {3599, "60 min"}, {3600, "1 h"},   {5400, "2 h"},       {-3, "-3.0 s"},    {9000, "2 h"},
        {0.25, "0.2 s"},  {0.35, "0.3 s"}, {86400 * 3, "72 h"}, {-0.04, "-0.0 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDuration(c.seconds), c.text) << c.seconds;
}

// Half-way values round to the even neighbour, as C's formatter does.
TEST(FormatDuration, ExactHalvesGoToTheEvenDigit) {
    EXPECT_EQ(kit::fixed(2.5, 0), "2");
    EXPECT_EQ(kit::fixed(3.5, 0), "4");
    EXPECT_EQ(kit::fixed(0.125, 2), "0.12");
    EXPECT_EQ(kit::fixed(1.0 / 3, 2), "0.33");
}

TEST(FormatDuration, PointWhateverTheProcessLocale) {
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 missing: run scripts/setup";
    std::string text = formatDuration(2.5);
    std::string fixed = kit::fixed(1234.5678, 2);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "2.5 s");
    EXPECT_EQ(fixed, "1234.57");
}

TEST(InputModeTexts, TitlesAndNotes) {
    EXPECT_EQ(title(InputMode::dryRun), "Dry-run");
    EXPECT_EQ(title(InputMode::background), "Background");
    EXPECT_EQ(title(InputMode::drive), "Drive");
    EXPECT_EQ(note(InputMode::dryRun), "Shows what it would do. Nothing is clicked.");
    EXPECT_EQ(note(InputMode::background), "Works inside the target app. Your pointer stays put.");
    EXPECT_EQ(note(InputMode::drive), "Uses your real mouse and keyboard. Move to take over.");
}
