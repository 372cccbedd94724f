#include "app/checks/Checker.h"

#include <gtest/gtest.h>

#include "app/checks/PrintResults.h"
#include "app/checks/RecordingTransport.h"

using namespace taluvar;
using namespace taluvar::ProviderDiagnostics;
using taluvar::test::ManualClock;
using taluvar::test::RecordingTransport;

namespace {

using Lines = std::vector<std::string>;
using Ids = std::vector<std::string>;

const std::string okBody = R"({"id":"chatcmpl-1","choices":[]})";

HttpAnswer answer(int status, const std::string& message) {
    return HttpAnswer{status, R"({"error":{"message":")" + message + R"("}})"};
}

HttpAnswer models(const Ids& ids) {
    std::string body = R"({"data":[)";
    for (size_t i = 0; i < ids.size(); ++i) body += (i ? "," : "") + (R"({"id":")" + ids[i] + R"("})");
    return HttpAnswer{200, body + "]}"};
}

ListError unreachable(std::string description) {
    return ListError{"QtNetwork", 1, std::move(description)};
}

std::string post(const std::string& url) {
    return "POST " + url;
}
std::string get(const std::string& url) {
    return "GET " + url;
}

class CheckerTest : public ::testing::Test {
  protected:
    CheckTimeouts timeouts{std::chrono::milliseconds(1201), std::chrono::milliseconds(702),
                           std::chrono::milliseconds(803), std::chrono::milliseconds(1204)};
    ManualClock clock;
    RecordingTransport transport{clock};
    std::optional<Checker> checker{std::in_place, transport,
                                   Checker::Options{timeouts, clock.function(), {}}};

    TestResult test(std::string_view provider, std::string_view model, std::string_view base,
                    const std::optional<std::string>& key) {
        std::vector<TestResult> results;
        checker->testConnection(provider, model, base, key,
                                [&](TestResult r) { results.push_back(std::move(r)); });
        transport.answerAll();
        EXPECT_EQ(results.size(), 1u);
        EXPECT_LE(transport.maxInFlight, 1u) << "one request at a time";
        return results.empty() ? TestResult{} : results.front();
    }

    FetchOutcome fetch(std::string_view provider, std::string_view base,
                       const std::optional<std::string>& key) {
        std::vector<FetchOutcome> results;
        checker->fetchModels(provider, base, key, [&](FetchOutcome r) { results.push_back(std::move(r)); });
        transport.answerAll();
        EXPECT_EQ(results.size(), 1u);
        EXPECT_LE(transport.maxInFlight, 1u) << "one request at a time";
        return results.empty() ? FetchOutcome{} : results.front();
    }
};

TEST_F(CheckerTest, DemoAnswersAtOnceWithoutRequests) {
    std::optional<TestResult> tested;
    checker->testConnection("demo", "", "", std::nullopt, [&](TestResult r) { tested = r; });
    ASSERT_TRUE(tested) << "answered before the call returned";
    EXPECT_EQ(*tested, (TestResult{true, "Demo mode is ready (no API key needed)."}));

    std::optional<FetchOutcome> fetched;
    checker->fetchModels("Demo", "https://ignored", "k", [&](FetchOutcome r) { fetched = r; });
    ASSERT_TRUE(fetched);
    EXPECT_EQ(*fetched, FetchOutcome(FetchResult{{"demo"}, std::nullopt}));
    EXPECT_TRUE(transport.requests.empty());
}

TEST_F(CheckerTest, DefaultTimeLimitsPerRequest) {
    Checker plain(transport, Checker::Options{{}, clock.function(), {}});
    const std::string base = "https://relay.example/v1";
    transport.onGet(base + "/models", models({"other-vl"}));
    plain.testConnection("Custom", "m", base, "k", [](TestResult) {});
    transport.answerAll();
    ASSERT_EQ(transport.lines(), (Lines{post(base + "/chat/completions"), get(base + "/models"),
                                        post(base + "/chat/completions")}));
    EXPECT_EQ(transport.requests[0].timeout, std::chrono::seconds(12));
    EXPECT_EQ(transport.requests[1].timeout, std::chrono::seconds(7));
    EXPECT_EQ(transport.requests[2].timeout, std::chrono::seconds(8));
    plain.fetchModels("Custom", base, "k", [](FetchOutcome) {});
    transport.answerAll();
    EXPECT_EQ(transport.requests.back().timeout, std::chrono::seconds(12));
}

TEST_F(CheckerTest, UnusableBaseURLIsReportedWithoutRequests) {
    for (const char* base :
         {"ftp://files.example/v1", "localhost:8000/v1", " httpx ", "http://", "wss://x/v1"}) {
        const TestResult result = test("OpenAI", "m", base, "k");
        EXPECT_FALSE(result.ok) << base;
        EXPECT_EQ(result.message, "Invalid API base URL.") << base;
        const FetchOutcome fetched = fetch("OpenAI", base, "k");
        EXPECT_EQ(fetched, FetchOutcome(ListError{"Noravel", -1, "Invalid API base URL."})) << base;
    }
    EXPECT_EQ(test("OpenAI", "m", " ftp://files.example/v1/ ", "k").detail, "ftp://files.example/v1");
    EXPECT_EQ(test("OpenAI", "m", "http://", "k").detail, "http:");
    EXPECT_TRUE(transport.requests.empty());
}

TEST_F(CheckerTest, EveryProviderButTheLocalOnesNeedsAKey) {
    for (const BrainLaunch::Provider& row : BrainLaunch::providers()) {
        if (row.scripted()) continue;
        for (const std::optional<std::string>& key :
             {std::optional<std::string>(), std::optional<std::string>("")}) {
            transport.requests.clear();
            const TestResult result = test(row.name, "", "", key);
            if (row.vendor == "ollama" || row.vendor == "openai-compatible") {
                ASSERT_FALSE(transport.requests.empty()) << row.name;
                EXPECT_EQ(transport.requests.front().header("authorization"), nullptr) << row.name;
                EXPECT_EQ(transport.requests.front().url, row.defaultBaseURL + "/chat/completions");
            } else {
                EXPECT_EQ(result,
                          (TestResult{false, row.name + " needs a key. Paste it in Settings > Models."}))
                    << row.name;
                EXPECT_TRUE(transport.requests.empty()) << row.name;
            }
        }
    }
}

TEST_F(CheckerTest, WorkingProbeReportsModelAndWholeMilliseconds) {
    transport.onPost("https://relay.example/v1/chat/completions", HttpAnswer{200, okBody});
    const TestResult result = test("custom", " gpt-4o\n", "  https://relay.example/v1/ ", "sk-1");
    EXPECT_EQ(result, (TestResult{true, "Connected · gpt-4o is ready (37 ms)"}));
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].timeout, timeouts.testProbe);
    EXPECT_EQ(*transport.requests[0].header("authorization"), "Bearer sk-1");
}

TEST_F(CheckerTest, AutoFixSwitchesModelAtTheTestedEndpoint) {
    const std::string base = "https://openrouter.ai/api/v1";
    const std::string chat = base + "/chat/completions";
    transport.onPost(chat, answer(404, "No endpoints found"));
    transport.onGet(base + "/models",
                    models({"text-only-1", "claude-x", "qwen/qwen3-vl-plus", "gpt-4o-mini", "text-only-2"}));
    transport.onPost(chat, HttpAnswer{200, okBody}, R"("model":"anthropic/claude-sonnet-5-5")");

    const TestResult result = test("OpenRouter", "claude-x", base, "sk-or");
    EXPECT_EQ(result.message, "Auto-fixed · Switched model to anthropic/claude-sonnet-5-5 (37 ms)");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.fixedModel, "anthropic/claude-sonnet-5-5");
    EXPECT_EQ(result.fixedBaseURL, std::nullopt);
    EXPECT_EQ(result.detail, std::nullopt);
    EXPECT_EQ(result.fetchedModels,
              (Ids{"claude-x", "qwen/qwen3-vl-plus", "gpt-4o-mini", "text-only-1", "text-only-2"}));
    // The failed model is left out; the first four listed, then the suggestions.
    const Lines probed = {"claude-x",    "qwen/qwen3-vl-plus",           "gpt-4o-mini",
                          "text-only-1", "google/gemini-3.1-flash-lite", "anthropic/claude-sonnet-5-5"};
    ASSERT_EQ(transport.requests.size(), 7u);
    EXPECT_EQ(transport.lines()[1], get(base + "/models"));
    EXPECT_EQ(transport.requests[1].timeout, timeouts.fixList);
    for (size_t i = 0, request = 0; i < probed.size(); ++i, ++request) {
        if (request == 1) ++request;
        EXPECT_NE(transport.requests[request].body.find(R"("model":")" + probed[i] + "\""), std::string::npos)
            << probed[i];
        EXPECT_EQ(transport.requests[request].timeout, request == 0 ? timeouts.testProbe : timeouts.fixProbe);
    }
}

TEST_F(CheckerTest, AtMostFiveProbesPerEndpointThenTheFailureIsExplained) {
    const std::string base = "https://openrouter.ai/api/v1";
    transport.onPost(base + "/chat/completions", answer(404, "No endpoints found for x"));
    transport.onGet(base + "/models", models({"a-vl", "b-vl", "c-vl", "d-vl", "e-vl", "f-vl"}));

    const TestResult result = test("OpenRouter", "x", base, "sk-or");
    EXPECT_EQ(result, (TestResult{false,
                                  "Model \"x\" was not found or is not enabled for this OpenRouter key. Pick "
                                  "another model or click Fetch Models.",
                                  "HTTP 404 (openrouter.ai): No endpoints found for x"}));
    // The tested probe, the list, five probes: a-vl to d-vl, then the first suggestion.
    ASSERT_EQ(transport.requests.size(), 7u);
    EXPECT_NE(transport.requests.back().body.find("google/gemini-3.1-flash-lite"), std::string::npos);
}

TEST_F(CheckerTest, RefusedKeyWithoutAListSkipsToThePresetsWhereTheTestedModelGoesFirst) {
    const BrainLaunch::Provider& qwen = BrainLaunch::provider("Qwen");
    const std::string china = qwen.endpointPresets.at(0).url;
    const std::string singapore = qwen.endpointPresets.at(1).url;
    transport.onPost(china + "/chat/completions", answer(401, "Incorrect API key provided"));
    transport.onGet(china + "/models", answer(401, "Incorrect API key provided"));
    transport.onGet(singapore + "/models", answer(500, "listing is down"));
    transport.onPost(singapore + "/chat/completions", HttpAnswer{200, okBody}, R"("model":"qwen-vl-max")");

    const TestResult result = test("Qwen", "", "", "sk-intl");
    EXPECT_EQ(transport.lines(), (Lines{post(china + "/chat/completions"), get(china + "/models"),
                                        get(singapore + "/models"), post(singapore + "/chat/completions")}));
    EXPECT_EQ(result,
              (TestResult{true,
                          "Auto-fixed · Connected to qwen-vl-max on dashscope-intl.aliyuncs.com (37 ms)",
                          std::nullopt,
                          std::nullopt,
                          singapore,
                          {}}));
}

TEST_F(CheckerTest, CodingPlanKeyTriesTheCodingEndpointsFirstAndExplainsTheRefusal) {
    transport.fallback = answer(401, "Invalid API-key provided.");
    const TestResult result = test("Qwen", "qwen-vl-max", "", "sk-sp-0123");
    Lines lists;
    for (const std::string& line : transport.lines()) {
        if (line.starts_with("GET ")) lists.push_back(line);
    }
    const auto& presets = BrainLaunch::provider("Qwen").endpointPresets;
    EXPECT_EQ(lists, (Lines{get(presets[0].url + "/models"), get(presets[3].url + "/models"),
                            get(presets[4].url + "/models"), get(presets[1].url + "/models"),
                            get(presets[2].url + "/models")}));
    // A refused key leaves each endpoint after its first probe.
    EXPECT_EQ(transport.requests.size(), 1u + 1u + 4u * 2u);
    EXPECT_EQ(result, (TestResult{false,
                                  "Invalid API key for Qwen (HTTP 401). Check your key or switch "
                                  "region/endpoint above.",
                                  "HTTP 401 (dashscope.aliyuncs.com): Invalid API-key provided."}));
}

TEST_F(CheckerTest, WhichProbeAnswersLeaveAnEndpoint) {
    struct Case {
        const char* name;
        HttpOutcome outcome;
        size_t probesAtTestedEndpoint;
    };
    const Case cases[] = {
        {"402 leaves", answer(402, "Insufficient balance"), 1},
        {"401 leaves", answer(401, "Unauthorized"), 1},
        {"no answer leaves", unreachable("Connection refused"), 1},
        {"500 goes on", answer(500, "busy"), 2},
        {"2xx that is not JSON goes on", HttpAnswer{200, "<html>Sign in</html>"}, 2},
    };
    const BrainLaunch::Provider& kimi = BrainLaunch::provider("Kimi");
    const std::string china = kimi.defaultBaseURL;
    const std::string intl = kimi.endpointPresets.at(1).url;
    for (const Case& c : cases) {
        transport.requests.clear();
        transport.onPost(china + "/chat/completions", answer(500, "tested model failed"));
        transport.onPost(china + "/chat/completions", c.outcome, "kimi-k2.5");
        const TestResult result = test("Kimi", "kimi-k2.6", "", "sk-kimi");
        size_t probes = 0;
        for (const std::string& line : transport.lines()) probes += line == post(china + "/chat/completions");
        // The tested probe (a 500 is not retried) and what the fix sent there.
        EXPECT_EQ(probes, 1u + c.probesAtTestedEndpoint) << c.name;
        EXPECT_EQ(transport.lines().back().substr(0, 5 + intl.size()), post(intl)) << c.name;
        EXPECT_FALSE(result.ok) << c.name;
    }
}

TEST_F(CheckerTest, FailureTexts) {
    const std::string base = "http://127.0.0.1:8000/v1";
    struct Case {
        const char* name;
        HttpOutcome probe;
        TestResult expected;
    };
    const Case cases[] = {
        {"no answer", unreachable("Connection refused"),
         TestResult{false, "Could not reach " + base + ": Connection refused",
                    "127.0.0.1: Connection refused"}},
        {"HTTP failure", answer(403, "Region blocked"),
         TestResult{false, "Access denied for Custom (HTTP 403): Region blocked",
                    "HTTP 403 (127.0.0.1): Region blocked"}},
        {"2xx web page", HttpAnswer{200, "<html><title>Sign in</title></html>"},
         TestResult{
             false,
             "127.0.0.1 answered, but not as a model API (it may be a sign-in page or a proxy). Check the "
             "base URL, or sign in to your network first.",
             "HTTP 200 (127.0.0.1): <html><title>Sign in</title></html>"}},
        {"2xx JSON array", HttpAnswer{200, "[]"},
         TestResult{
             false,
             "127.0.0.1 answered, but not as a model API (it may be a sign-in page or a proxy). Check the "
             "base URL, or sign in to your network first.",
             "HTTP 200 (127.0.0.1): []"}},
        {"redirect", HttpAnswer{302, ""},
         TestResult{false, "HTTP 302: Unknown error", "HTTP 302 (127.0.0.1): Unknown error"}},
    };
    for (const Case& c : cases) {
        transport.onPost(base + "/chat/completions", c.probe);
        transport.onGet(base + "/models", unreachable("Connection refused"));
        EXPECT_EQ(test("Custom", "m", base, "sk-local"), c.expected) << c.name;
    }
}

TEST_F(CheckerTest, KeySentOverPlainHttpToAnotherMachineIsWarnedAbout) {
    struct Case {
        const char* base;
        std::optional<std::string> key;
        std::optional<std::string> warnedHost;
    };
    const Case cases[] = {
        {"http://192.168.1.20:8000/v1", "sk-lan", "192.168.1.20"},
        {"http://127.0.0.1@relay.example/v1", "sk-lan", "relay.example"},
        {"http://localhost.relay.example/v1", "sk-lan", "localhost.relay.example"},
        {"http://localhost:8000/v1", "sk-lan", std::nullopt},
        {"http://127.0.0.1:8000/v1", "sk-lan", std::nullopt},
        {"http://[::1]:8000/v1", "sk-lan", std::nullopt},
        {"https://relay.example/v1", "sk-lan", std::nullopt},
        {"http://192.168.1.20:8000/v1", std::nullopt, std::nullopt},
        {"http://192.168.1.20:8000/v1", "", std::nullopt},
    };
    const auto warning = [](const std::string& host) {
        return "Your API key went unencrypted over plain http to " + host +
               ". Use https unless that server is on a network you trust.";
    };
    transport.fallback = HttpAnswer{200, okBody};
    for (const Case& c : cases) {
        const TestResult working = test("Custom", "m", c.base, c.key);
        EXPECT_TRUE(working.ok) << c.base;
        EXPECT_EQ(working.detail, c.warnedHost ? std::optional(warning(*c.warnedHost)) : std::nullopt)
            << c.base;
    }
    // A failure keeps its own detail line and gains the warning after it.
    transport.fallback = answer(500, "boom");
    EXPECT_EQ(test("Custom", "m", "http://192.168.1.20:8000/v1", "sk-lan").detail,
              "HTTP 500 (192.168.1.20): boom\n" + warning("192.168.1.20"));
}

TEST_F(CheckerTest, KeyNeverAppearsInAnyText) {
    const std::string key = "sk-secret-7f3a9c";
    const std::string base = "https://relay.example/v1";
    struct Case {
        const char* name;
        HttpOutcome outcome;
    };
    const Case cases[] = {
        {"echoed in an HTTP error", answer(403, "Key " + key + " has no permission")},
        {"echoed cut short", answer(400, std::string(170, 'x') + key)},
        {"in a network error", unreachable("Proxy refused header Bearer " + key)},
    };
    for (const Case& c : cases) {
        transport.fallback = c.outcome;
        const TestResult result = test("Custom", "m", base, key);
        EXPECT_EQ(result.message.find("sk-secret"), std::string::npos) << c.name << ": " << result.message;
        ASSERT_TRUE(result.detail) << c.name;
        EXPECT_EQ(result.detail->find("sk-secret"), std::string::npos) << c.name << ": " << *result.detail;
        EXPECT_NE(result.detail->find("••••"), std::string::npos) << c.name;

        const FetchOutcome fetched = fetch("Custom", base, key);
        ASSERT_TRUE(std::holds_alternative<ListError>(fetched)) << c.name;
        EXPECT_EQ(std::get<ListError>(fetched).description.find("sk-secret"), std::string::npos) << c.name;
    }
    // A key the user put into the base URL itself.
    transport.fallback = unreachable("Connection refused");
    const TestResult result = test("Custom", "m", base + "?key=" + key, key);
    EXPECT_EQ(result.message, "Could not reach " + base + "?key=••••: Connection refused");
    EXPECT_EQ(test("Custom", "m", "ftp://x/?key=" + key, key).detail, "ftp://x/?key=••••");
}

TEST_F(CheckerTest, NothingIsAnsweredOnceTheCheckerIsGone) {
    int answers = 0;
    checker->testConnection("OpenAI", "m", "", "k", [&](TestResult) { ++answers; });
    checker->fetchModels("OpenAI", "", "k", [&](FetchOutcome) { ++answers; });
    EXPECT_EQ(transport.pending(), 2u);
    checker.reset();
    transport.answerAll();
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(transport.requests.size(), 2u) << "no request after the checker went";
}

TEST_F(CheckerTest, FetchTriesEveryEndpointAndFindsAPresetThatLists) {
    const auto& presets = BrainLaunch::provider("Doubao").endpointPresets;
    transport.onGet(presets[0].url + "/models", models({}));
    transport.onGet(presets[1].url + "/models", answer(401, "bad key"));
    transport.onGet(presets[2].url + "/models",
                    models({"doubao-pro-32k", "ep-2025-a", "doubao-pro-32k", "doubao-seed-2"}));
    EXPECT_EQ(fetch("Doubao", "", "ark-1"),
              FetchOutcome(FetchResult{{"ep-2025-a", "doubao-seed-2", "doubao-pro-32k"}, presets[2].url}));
    EXPECT_EQ(transport.requests.front().timeout, timeouts.fetchList);

    transport.onGet(presets[0].url + "/models", models({"doubao-seed-2"}));
    EXPECT_EQ(fetch("Doubao", presets[0].url + "/", "ark-1"),
              FetchOutcome(FetchResult{{"doubao-seed-2"}, std::nullopt}));
}

TEST_F(CheckerTest, FetchReportsTheFirstErrorMet) {
    const auto& presets = BrainLaunch::provider("Doubao").endpointPresets;
    transport.fallback = answer(401, "bad key");
    transport.onGet(presets[0].url + "/models", models({}));
    EXPECT_EQ(fetch("Doubao", "", "ark-1"),
              FetchOutcome(ListError{"Noravel", 0, "No models returned by this endpoint."}));
    EXPECT_EQ(transport.requests.size(), presets.size());

    struct Case {
        HttpOutcome answer;
        ListError expected;
    };
    const Case cases[] = {
        {answer(404, "Not Found"),
         {"Noravel", 404,
          "This provider does not list models via API. Type or paste your model ID directly."}},
        {answer(500, "Insufficient balance"),
         {"Noravel", 500,
          "Account balance or quota exhausted on Custom. Check billing in the provider console."}},
        {answer(400, "vision disabled"),
         {"Noravel", 400,
          "Model \"\" does not support image input. Choose a vision model (such as VL, Seed, Gemini, Claude, "
          "or "
          "GPT-4o/6)."}},
        {HttpAnswer{0, "odd"}, {"Noravel", 0, "HTTP 0: odd"}},
        {unreachable("Host relay.example not found"), {"QtNetwork", 1, "Host relay.example not found"}},
    };
    for (const Case& c : cases) {
        transport.fallback = c.answer;
        EXPECT_EQ(fetch("Custom", "https://relay.example/v1", "k"), FetchOutcome(c.expected))
            << c.expected.description;
    }
}

}  // namespace
