#include "app/checks/ProviderURLs.h"

#include <gtest/gtest.h>

using namespace taluvar;
using namespace taluvar::ProviderDiagnostics;

namespace {

using Urls = std::vector<std::string>;

TEST(CleanedInputs, TrimBlanksAndSlashesOrFallBackToDefaults) {
    const BrainLaunch::Provider& openai = BrainLaunch::provider("OpenAI");
    EXPECT_EQ(cleanedBaseURL("  https://relay.example/v1/ \n", openai), "https://relay.example/v1");
    EXPECT_EQ(cleanedBaseURL("//https://relay.example/v1//", openai), "https://relay.example/v1");
    EXPECT_EQ(cleanedBaseURL(" / ", openai), "https://api.openai.com/v1");
    EXPECT_EQ(cleanedBaseURL("", openai), "https://api.openai.com/v1");
    EXPECT_EQ(cleanedModel(" \n gpt-4o \t", openai), "gpt-4o");
    EXPECT_EQ(cleanedModel("\u3000", openai), "gpt-6-luna");
}

TEST(MakesURL, NeedsASchemeAndAHost) {
    EXPECT_TRUE(makesURL("https://api.example.com/v1"));
    EXPECT_TRUE(makesURL("http://[::1]:8000/v1"));
    EXPECT_FALSE(makesURL("localhost:8000/v1"));
    EXPECT_FALSE(makesURL("http:"));
    EXPECT_FALSE(makesURL("/v1/models"));
    EXPECT_FALSE(makesURL(""));
    EXPECT_EQ(hostOrText("https://api.example.com:8443/v1"), "api.example.com");
    EXPECT_EQ(hostOrText("no url"), "no url");
    EXPECT_EQ(withPath("http://host:11434/v1?x=1", "/api/tags"), "http://host:11434/api/tags?x=1");
    EXPECT_EQ(withPath("nothing", "/api/tags"), std::nullopt);
}

TEST(CleartextRemoteHost, ParsesTheHostInsteadOfSearchingTheText) {
    struct Case {
        const char* url;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {"http://localhost:8000/v1", std::nullopt},
        {"http://LOCALHOST:8000/v1", std::nullopt},
        {"http://127.0.0.1:8000/v1", std::nullopt},
        {"http://127.8.9.10/v1", std::nullopt},
        {"http://[::1]:8000/v1", std::nullopt},
        {"http://[::ffff:127.0.0.1]/v1", std::nullopt},
        {"https://relay.example.com/v1", std::nullopt},
        {"https://192.168.1.20/v1", std::nullopt},
        {"http://192.168.1.20:8000/v1", "192.168.1.20"},
        {"http://localhost.evil.example/v1", "localhost.evil.example"},
        {"http://127.0.0.1.nip.io/v1", "127.0.0.1.nip.io"},
        {"http://127.0.0.1@relay.example/v1", "relay.example"},
        {"http://relay.example/localhost/v1", "relay.example"},
        {"http://[fe80::1]/v1", "fe80::1"},
        {"not a url", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cleartextRemoteHost(c.url), c.host) << c.url;
}

TEST(CandidateEndpoints, BaseFirstThenPresetsEachOnce) {
    const BrainLaunch::Provider& qwen = BrainLaunch::provider("Qwen");
    const std::string china = "https://dashscope.aliyuncs.com/compatible-mode/v1";
    const std::string singapore = "https://dashscope-intl.aliyuncs.com/compatible-mode/v1";
    const std::string us = "https://dashscope-us.aliyuncs.com/compatible-mode/v1";
    const std::string codingChina = "https://coding.dashscope.aliyuncs.com/v1";
    const std::string codingIntl = "https://coding-intl.dashscope.aliyuncs.com/v1";

    EXPECT_EQ(candidateEndpoints(qwen, china, "sk-123"),
              (Urls{china, singapore, us, codingChina, codingIntl}));
    EXPECT_EQ(candidateEndpoints(qwen, china, "sk-sp-123"),
              (Urls{china, codingChina, codingIntl, singapore, us}));
    EXPECT_EQ(candidateEndpoints(qwen, "https://relay.example/v1", std::nullopt),
              (Urls{"https://relay.example/v1", china, singapore, us, codingChina, codingIntl}));
    // The coding-plan order is Qwen's alone.
    const BrainLaunch::Provider& glm = BrainLaunch::provider("GLM");
    EXPECT_EQ(candidateEndpoints(glm, glm.defaultBaseURL, "sk-sp-123").at(1), glm.endpointPresets.at(1).url);
    EXPECT_EQ(candidateEndpoints(BrainLaunch::provider("OpenAI"), "https://x/v1", "k"),
              (Urls{"https://x/v1"}));
}

}  // namespace
