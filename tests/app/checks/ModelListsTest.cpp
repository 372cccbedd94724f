#include "app/checks/ModelLists.h"

#include <gtest/gtest.h>

using namespace taluvar::ProviderDiagnostics;

namespace {

using Ids = std::vector<std::string>;

struct ParseCase {
    const char* name;
    std::string vendor;
    std::string body;
    Ids expected;
};

TEST(ParseModelIDs, ReadsEachVendorsFormat) {
    const ParseCase cases[] = {
        {"data ids", "openai", R"({"data":[{"id":"a"},{"name":"no id"},{"id":5},{"id":"b"}]})", {"a", "b"}},
        {"empty data is an empty list", "openai", R"({"data":[],"models":[{"id":"x"}]})", {}},
        {"models with id or name",
         "qwen",
         R"({"models":[{"id":"a"},{"name":"b"},{"id":1,"name":"c"},{}]})",
         {"a", "b", "c"}},
        {"id before name", "kimi", R"({"models":[{"id":"a","name":"b"}]})", {"a"}},
        {"ollama names",
         "ollama",
         R"({"models":[{"name":"qwen2.5vl:7b","model":"x"},{"size":1}]})",
         {"qwen2.5vl:7b"}},
        {"ollama ignores ids", "ollama", R"({"models":[{"id":"a","name":"b"}]})", {"b"}},
        {"gemini strips models/",
         "gemini",
         R"({"models":[{"name":"models/gemini-2.5-flash"},{"name":"tunedModels/x"},{"name":"models/models/y"}]})",
         {"gemini-2.5-flash", "tunedModels/x", "models/y"}},
        {"gemini falls back to data", "gemini", R"({"models":"none","data":[{"id":"a"}]})", {"a"}},
        {"data not all objects falls to models", "openai", R"({"data":["a"],"models":[{"id":"b"}]})", {"b"}},
        {"ollama models not objects falls to data",
         "ollama",
         R"({"models":["a"],"data":[{"id":"c"}]})",
         {"c"}},
        {"top-level array", "openai", R"([{"id":"a"}])", {}},
        {"not JSON", "openai", "<html>portal</html>", {}},
        {"empty body", "openai", "", {}},
        {"object without lists", "openai", R"({"object":"list"})", {}},
        {"duplicates are kept here", "openai", R"({"data":[{"id":"a"},{"id":"a"}]})", {"a", "a"}},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parseModelIDs(c.body, c.vendor), c.expected) << c.name;
}

TEST(PrioritizeVisionModels, PutsVisionModelsFirstWithoutDuplicates) {
    EXPECT_EQ(prioritizeVisionModels({"plain", "Qwen2.5-VL-72B", "plain"}), (Ids{"Qwen2.5-VL-72B", "plain"}));
    EXPECT_EQ(prioritizeVisionModels({"text-a", "ep-20250101-abc", "gpt-4o-mini", "text-b", "claude-x",
                                      "gpt-4o-mini", "text-a"}),
              (Ids{"ep-20250101-abc", "gpt-4o-mini", "claude-x", "text-a", "text-b"}));
    EXPECT_EQ(prioritizeVisionModels({}), Ids{});
    // Every keyword alone marks a vision model.
    for (std::string_view keyword : visionKeywords) {
        const std::string id = "x-" + std::string(keyword) + "-y";
        EXPECT_EQ(prioritizeVisionModels({"plain", id}), (Ids{id, "plain"})) << keyword;
    }
    EXPECT_EQ(prioritizeVisionModels({"deepseek-chat", "glm-4-plus", "llama3"}),
              (Ids{"deepseek-chat", "glm-4-plus", "llama3"}));
}

}  // namespace
