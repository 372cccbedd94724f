#include "core/brain/LiveProviders.h"

#include <gtest/gtest.h>

#include <set>

using namespace taluvar;

TEST(LiveProviders, ForAppKeepsKnownVendorsAsWritten) {
    struct Case {
        std::optional<std::string> input;
        std::string output;
    };
    const std::string fallback = "gemini-live:gemini-4-live";
    const std::vector<Case> cases = {
        {std::nullopt, fallback},
        {"", fallback},
        {":", fallback},
        {"::", fallback},
        {"OPENAI-REALTIME:gpt-realtime-2.1", "OPENAI-REALTIME:gpt-realtime-2.1"},
        {"anthropic:claude-haiku-5-5", fallback},
        {"anthropic:", fallback},
        {"handsfree:auto", "handsfree:auto"},
        {":gemini:x", ":gemini:x"},
        {"openai", "openai"},
        {" openai:x", fallback},  // not trimmed here
        {"auto", fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveProviders::forApp(c.input), c.output) << c.input.value_or("<none>");
}

TEST(LiveProviders, ResolvePicksFromPreferencePlannerAndKeys) {
    const std::string gemini = "gemini-live:gemini-4-live";
    const std::string openai = "openai-realtime:gpt-realtime-2.1";
    const std::string handsfree = "handsfree:auto";
    struct Case {
        std::optional<std::string> preference;
        const char* planner;
        std::set<std::string> keys;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"  handsfree:auto \n", "Anthropic", {}, handsfree},
        {"AUTO", "Anthropic", {"ANTHROPIC_API_KEY"}, gemini},
        {"openai-realtime:x", "Demo", {}, "openai-realtime:x"},
        {"auto", "Gemini", {"GEMINI_API_KEY"}, gemini},
        {std::nullopt, "OpenAI", {"OPENAI_API_KEY"}, openai},
        {"", "OpenAI", {"GEMINI_API_KEY"}, gemini},
        {"auto", "OpenAI", {}, handsfree},
        {"auto", "Anthropic", {"ANTHROPIC_API_KEY", "GEMINI_API_KEY", "OPENAI_API_KEY"}, handsfree},
        {"auto", "Anthropic", {"OPENAI_API_KEY"}, openai},
        {"auto", "Anthropic", {"GEMINI_API_KEY", "OPENAI_API_KEY"}, gemini},
        {"auto", "Gemini", {"OPENAI_API_KEY"}, openai},
        {"auto", "Local", {"GEMINI_API_KEY", "OPENAI_API_KEY"}, handsfree},
        {"auto", "Demo", {}, handsfree},
        {"auto", "unknown planner", {"OPENROUTER_API_KEY"}, handsfree},
        {"auto", "unknown planner", {"GEMINI_API_KEY"}, gemini},
    };
    for (const Case& c : cases) {
        auto hasKey = [&](const std::string& account) { return c.keys.count(account) > 0; };
        EXPECT_EQ(LiveProviders::resolve(c.preference, c.planner, hasKey), c.result)
            << c.preference.value_or("<none>") << " / " << c.planner;
    }
}
