#include "app/shell/InterfaceLanguage.h"

#include <gtest/gtest.h>

namespace taluvar {
namespace {

TEST(InterfaceLanguage, AStoredChoiceWinsAndTheSystemsFirstKnownLanguageFollows) {
    struct Case {
        std::string chosen;
        std::vector<std::string> preferred;
        std::string expected;
    };
    const Case cases[] = {
        {"fr", {"de-DE"}, "fr"},
        {"", {"de-DE", "en-US"}, "de"},
        {"", {"de_AT"}, "de"},
        {"", {"sv-SE", "it-IT"}, "it"},
        {"", {"pt-PT"}, "pt-BR"},
        {"", {"zh-CN"}, "zh-Hans"},
        {"", {"zh-Hans-SG"}, "zh-Hans"},
        {"", {"zh-TW"}, "zh-Hant"},
        {"", {"zh-Hant-HK"}, "zh-Hant"},
        {"", {"ja-JP"}, "ja"},
        {"", {"sv-SE"}, "en"},
        {"", {}, "en"},
        // A stored code that is not one of the languages counts as following the system.
        {"xx", {"ko-KR"}, "ko"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(interfaceLanguage(c.chosen, c.preferred), c.expected)
            << c.chosen << " " << c.preferred.size();
    }
}

}  // namespace
}  // namespace taluvar
