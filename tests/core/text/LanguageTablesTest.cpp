#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text/AppLanguage.h"
#include "core/text/TextCatalog.h"

namespace taluvar {
namespace {

// Every text the sources pass to L().
const std::vector<std::string> usedKeys = {
#include "TextKeys.inc"
};

// The placeholders of a text as (argument position, kind), "%%" as ("%", 0):
// a translation may reorder the arguments only by naming their positions.
std::multiset<std::pair<int, std::string>> placeholders(const std::string& text) {
    std::multiset<std::pair<int, std::string>> out;
    int next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out.insert({0, "%"});
            ++i;
            continue;
        }
        size_t j = i + 1;
        int position = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            position = position * 10 + (text[j++] - '0');
        if (j > i + 1) {
            if (j >= text.size() || text[j] != '$') continue;
            ++j;
        } else {
            position = ++next;
        }
        if (text.compare(j, 1, "@") == 0)
            out.insert({position, "@"});
        else if (text.compare(j, 3, "lld") == 0)
            out.insert({position, "lld"});
    }
    return out;
}

TEST(LanguageTables, EveryLanguageHasEveryTextWithItsPlaceholders) {
    ASSERT_FALSE(usedKeys.empty());
    const auto& tables = TextCatalog::builtInTables();
    const std::set<std::string> used(usedKeys.begin(), usedKeys.end());
    for (const auto& language : AppLanguage::all()) {
        if (language.code.empty() || language.code == "en") continue;
        SCOPED_TRACE(language.code);
        auto table = tables.find(language.code);
        ASSERT_NE(table, tables.end()) << "no table";
        for (const auto& key : usedKeys) {
            auto entry = table->second.find(key);
            if (entry == table->second.end()) {
                ADD_FAILURE() << "missing: " << key;
                continue;
            }
            EXPECT_FALSE(entry->second.empty()) << key;
            EXPECT_EQ(placeholders(entry->second), placeholders(key)) << key << " -> " << entry->second;
        }
        for (const auto& [key, text] : table->second) EXPECT_TRUE(used.count(key)) << "not used: " << key;
    }
}

TEST(LanguageTables, PlaceholderSignaturesCountPositionsAndKinds) {
    using Signature = std::multiset<std::pair<int, std::string>>;
    EXPECT_EQ(placeholders("%@ has %lld"), (Signature{{1, "@"}, {2, "lld"}}));
    EXPECT_EQ(placeholders("%2$lld in %1$@"), placeholders("%@ has %lld"));
    EXPECT_NE(placeholders("%lld in %@"), placeholders("%@ has %lld"));
    EXPECT_EQ(placeholders("100%% and %d"), (Signature{{0, "%"}}));
}

}  // namespace
}  // namespace taluvar
