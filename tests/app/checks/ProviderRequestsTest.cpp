#include "app/checks/ProviderRequests.h"

#include <gtest/gtest.h>

using namespace taluvar;
using namespace taluvar::ProviderDiagnostics;

namespace {

constexpr std::chrono::milliseconds timeout{1234};

TEST(ProbeRequest, KeyHeaderOnlyWhenAKeyIsGiven) {
    // The chat family leaves an empty key out; the others send what they were given.
    EXPECT_EQ(probeRequest("deepseek", "m", "https://x/v1", "", timeout).header("authorization"), nullptr);
    EXPECT_FALSE(probeRequest("deepseek", "m", "https://x/v1", "", timeout).carriesKey);
    EXPECT_EQ(*probeRequest("anthropic", "m", "https://x/v1", "", timeout).header("x-api-key"), "");
    EXPECT_EQ(probeRequest("anthropic", "m", "https://x/v1", std::nullopt, timeout).header("x-api-key"),
              nullptr);
    const HttpRequest keyed = probeRequest("gemini", "m", "https://x/v1", "k1", timeout);
    EXPECT_EQ(*keyed.header("X-Goog-Api-Key"), "k1");
    EXPECT_TRUE(keyed.carriesKey);
    EXPECT_EQ(keyed.timeout, timeout);
}

TEST(ProbeRequest, ModelIdGoesIntoTheGeminiPathUnchanged) {
    EXPECT_EQ(probeRequest("gemini", "models/gemini-2.5-flash", "https://g/v1beta", "k", timeout).url,
              "https://g/v1beta/models/gemini-2.5-flash:generateContent");
    EXPECT_EQ(probeRequest("gemini", "tunedModels/a b", "https://g/v1beta", "k", timeout).url,
              "https://g/v1beta/models/tunedModels/a b:generateContent");
}

TEST(ProbeRequest, ThinkingIsSwitchedOffForThreeVendorsOnly) {
    for (const char* vendor : {"doubao", "glm", "kimi"}) {
        EXPECT_TRUE(probeCarriesThinking(vendor));
        EXPECT_EQ(
            probeRequest(vendor, "m", "https://x", "k", timeout).body,
            R"({"max_tokens":16,"messages":[{"content":"hi","role":"user"}],"model":"m","thinking":{"type":"disabled"}})");
        EXPECT_EQ(probeRequest(vendor, "m", "https://x", "k", timeout, false).body,
                  R"({"max_tokens":16,"messages":[{"content":"hi","role":"user"}],"model":"m"})");
    }
    for (const char* vendor : {"qwen", "deepseek", "openrouter", "openai-compatible", "ollama", "openai"})
        EXPECT_FALSE(probeCarriesThinking(vendor)) << vendor;
}

TEST(ModelListRequest, KeyHeadersPerVendorAndNoneForOllama) {
    const auto list = [](const char* name, const std::optional<std::string>& key, const char* base) {
        return modelListRequest(BrainLaunch::provider(name), base, key, timeout);
    };
    EXPECT_EQ(list("Anthropic", "k", "https://a/v1")->headers,
              (std::vector<std::pair<std::string, std::string>>{
                  {"accept", "application/json"}, {"x-api-key", "k"}, {"anthropic-version", "2023-06-01"}}));
    EXPECT_EQ(list("Anthropic", "", "https://a/v1")->headers,
              (std::vector<std::pair<std::string, std::string>>{{"accept", "application/json"}}));
    const auto local = list("Local", "k", "http://localhost:11434/v1");
    EXPECT_EQ(local->url, "http://localhost:11434/api/tags");
    EXPECT_FALSE(local->carriesKey);
    EXPECT_EQ(local->header("authorization"), nullptr);
    EXPECT_EQ(list("Local", std::nullopt, "http://box:11434/ollama/v1?x=1")->url,
              "http://box:11434/api/tags?x=1");
    EXPECT_EQ(list("OpenAI", "k", "not a url"), std::nullopt);
    EXPECT_EQ(list("OpenAI", "k", "https://o/v1")->method, HttpRequest::Method::get);
}

}  // namespace
