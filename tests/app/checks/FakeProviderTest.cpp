// The provider checks over real HTTP, against the scripted provider of
// tests/support/fake_provider.py.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <map>

#include "app/checks/Checker.h"
#include "app/checks/PrintResults.h"
#include "app/checks/QtProviderTransport.h"
#include "support/FakeProviderServer.h"

using namespace taluvar;
using namespace taluvar::ProviderDiagnostics;
using taluvar::test::FakeProviderServer;

namespace {

using Ids = std::vector<std::string>;
using Headers = std::map<std::string, std::string>;

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "taluvar_app_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) static QCoreApplication instance(argc, argv);
    return *QCoreApplication::instance();
}

// The headers a provider reads; whatever else the network stack adds is not ours.
Headers providerHeaders(const Headers& all) {
    Headers out;
    for (const char* name :
         {"content-type", "accept", "authorization", "x-api-key", "x-goog-api-key", "anthropic-version"}) {
        if (auto it = all.find(name); it != all.end()) out.emplace(name, it->second);
    }
    return out;
}

std::string chatBody(const std::string& model, bool thinking = false) {
    return R"({"max_tokens":16,"messages":[{"content":"hi","role":"user"}],"model":")" + model + "\"" +
           (thinking ? R"(,"thinking":{"type":"disabled"}})" : "}");
}

// One rule of the fake provider's script.
JSONValue rule(const std::string& method, const std::string& path, int status, const std::string& json,
               const std::string& bodyContains = "") {
    JSONValue r = JSONValue::object({{"method", method}, {"path", path}, {"status", status}});
    r.set("json", JSONValue::parse(json));
    if (!bodyContains.empty()) r.set("bodyContains", bodyContains);
    return r;
}

JSONValue action(const std::string& method, const std::string& path, const std::string& what) {
    return JSONValue::object({{"method", method}, {"path", path}, {"action", what}});
}

std::string error(const std::string& message) {
    return JSONValue::object({{"error", JSONValue::object({{"message", message}})}}).write();
}

class FakeProviderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        server = new FakeProviderServer(TALUVAR_PYTHON3, TALUVAR_FAKE_PROVIDER);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void script(std::initializer_list<JSONValue> rules) { server->script(JSONValue::array(rules).write()); }

    void useTimeouts(std::chrono::milliseconds each) {
        checker.emplace(transport, Checker::Options{CheckTimeouts{each, each, each, each}, {}, lookup});
    }

    template <class T>
    T await(std::optional<T>& slot) {
        QDeadlineTimer deadline(20'000);
        while (!slot && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        EXPECT_TRUE(slot) << "no answer in time";
        return slot ? *slot : T{};
    }

    TestResult test(std::string_view provider, std::string_view model, const std::string& base,
                    const std::optional<std::string>& key) {
        std::optional<TestResult> result;
        checker->testConnection(provider, model, base, key, [&](TestResult r) { result = std::move(r); });
        return await(result);
    }

    FetchOutcome fetch(std::string_view provider, const std::string& base,
                       const std::optional<std::string>& key) {
        std::optional<FetchOutcome> result;
        checker->fetchModels(provider, base, key, [&](FetchOutcome r) { result = std::move(r); });
        return await(result);
    }

    static FakeProviderServer* server;
    QtProviderTransport transport;
    // Rows of the catalogue a test replaces, so that presets can point here.
    // Every other row loses its presets: the automatic fix must not reach
    // the real providers from a test.
    std::map<std::string, BrainLaunch::Provider> rows;
    Checker::ProviderLookup lookup = [this](std::string_view name) {
        if (auto it = rows.find(std::string(name)); it != rows.end()) return it->second;
        BrainLaunch::Provider row = BrainLaunch::provider(name);
        row.endpointPresets.clear();
        return row;
    };
    std::optional<Checker> checker{std::in_place, transport, Checker::Options{{}, {}, lookup}};
};

FakeProviderServer* FakeProviderTest::server = nullptr;

TEST_F(FakeProviderTest, EachVendorSendsItsExactProbeAndListRequest) {
    struct Case {
        const char* provider;
        std::string model;  // "" takes the provider's default
        std::optional<std::string> key;
        std::string probePath;
        Headers probeHeaders;
        std::string probeBody;
        std::string listPath;
        Headers listHeaders;
        std::string listAnswer;
        Ids listed;
    };
    const std::string json = "application/json";
    const std::string data = R"({"data":[{"id":"plain-1"},{"id":"x-vl"},{"id":"plain-1"}]})";
    const Ids dataIds = {"x-vl", "plain-1"};
    const auto bearer = [&](const std::string& key) {
        return Headers{{"content-type", json}, {"authorization", "Bearer " + key}};
    };
    const auto listBearer = [&](const std::string& key) {
        return Headers{{"accept", json}, {"authorization", "Bearer " + key}};
    };
    const Case cases[] = {
        {"OpenRouter", "", "sk-or", "/v1/chat/completions", bearer("sk-or"),
         chatBody("google/gemini-3.1-flash-lite"), "/v1/models", listBearer("sk-or"), data, dataIds},
        {"OpenAI", "", "sk-oa", "/v1/responses", bearer("sk-oa"),
         R"({"input":[{"content":"hi","role":"user"}],"max_output_tokens":16,"model":"gpt-6-luna","store":false})",
         "/v1/models", listBearer("sk-oa"), data, dataIds},
        {"Anthropic",
         "",
         "sk-ant",
         "/v1/messages",
         Headers{{"content-type", json}, {"anthropic-version", "2023-06-01"}, {"x-api-key", "sk-ant"}},
         R"({"max_tokens":8,"messages":[{"content":"hi","role":"user"}],"model":"claude-haiku-5-5"})",
         "/v1/models",
         Headers{{"accept", json}, {"anthropic-version", "2023-06-01"}, {"x-api-key", "sk-ant"}},
         R"({"data":[{"id":"claude-haiku-5-5","type":"model"}],"has_more":false})",
         {"claude-haiku-5-5"}},
        {"Gemini",
         "models/gemini-2.5-flash",
         "AIza-1",
         "/v1/models/gemini-2.5-flash:generateContent",
         Headers{{"content-type", json}, {"x-goog-api-key", "AIza-1"}},
         R"({"contents":[{"parts":[{"text":"hi"}],"role":"user"}],"generationConfig":{"maxOutputTokens":8}})",
         "/v1/models",
         Headers{{"accept", json}, {"x-goog-api-key", "AIza-1"}},
         R"({"models":[{"name":"models/text-embedding-004"},{"name":"models/gemini-2.5-flash"}]})",
         {"gemini-2.5-flash", "text-embedding-004"}},
        {"Qwen", "", "sk-qw", "/v1/chat/completions", bearer("sk-qw"), chatBody("qwen-vl-max"), "/v1/models",
         listBearer("sk-qw"), data, dataIds},
        {"Kimi", "", "sk-ki", "/v1/chat/completions", bearer("sk-ki"), chatBody("kimi-k2.6", true),
         "/v1/models", listBearer("sk-ki"), data, dataIds},
        {"GLM", "", "sk-gl", "/v1/chat/completions", bearer("sk-gl"), chatBody("glm-4.6v", true),
         "/v1/models", listBearer("sk-gl"), data, dataIds},
        {"Doubao", "", "ark-1", "/v1/chat/completions", bearer("ark-1"),
         chatBody("doubao-seed-2-0-lite-260215", true), "/v1/models", listBearer("ark-1"), data, dataIds},
        {"DeepSeek", "", "sk-ds", "/v1/chat/completions", bearer("sk-ds"), chatBody("deepseek-flash"),
         "/v1/models", listBearer("sk-ds"), data, dataIds},
        {"Custom", "", "sk-cu", "/v1/chat/completions", bearer("sk-cu"), chatBody("gpt-4o"), "/v1/models",
         listBearer("sk-cu"), data, dataIds},
        {"Local",
         "",
         std::nullopt,
         "/v1/chat/completions",
         Headers{{"content-type", json}},
         chatBody("qwen2.5vl:7b"),
         "/api/tags",
         Headers{{"accept", json}},
         R"({"models":[{"name":"llama3:8b","size":1},{"name":"qwen2.5vl:7b"}]})",
         {"qwen2.5vl:7b", "llama3:8b"}},
    };
    const std::string base = server->url("/v1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        script({rule("POST", c.probePath, 200, R"({"id":"r1","object":"chat.completion"})")});
        const TestResult result = test(c.provider, c.model, base, c.key);
        EXPECT_TRUE(result.ok) << result.message;
        EXPECT_EQ(result.detail, std::nullopt);
        const std::string model = c.model.empty() ? BrainLaunch::provider(c.provider).defaultModel : c.model;
        EXPECT_TRUE(result.message.starts_with("Connected · " + model + " is ready (")) << result.message;
        std::vector<FakeProviderServer::Request> log = server->log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "POST");
        EXPECT_EQ(log[0].path, c.probePath);
        EXPECT_EQ(providerHeaders(log[0].headers), c.probeHeaders);
        EXPECT_EQ(log[0].body, c.probeBody);

        script({rule("GET", c.listPath, 200, c.listAnswer)});
        EXPECT_EQ(fetch(c.provider, base, c.key), FetchOutcome(FetchResult{c.listed, std::nullopt}));
        log = server->log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "GET");
        EXPECT_EQ(log[0].path, c.listPath);
        EXPECT_EQ(providerHeaders(log[0].headers), c.listHeaders);
        EXPECT_EQ(log[0].body, "");
    }
}

TEST_F(FakeProviderTest, EachFailureIsExplained) {
    struct Case {
        const char* name;
        JSONValue probe;
        std::string message;
        std::string raw;
    };
    const std::string chat = "/v1/chat/completions";
    const Case cases[] = {
        {"401",
         rule("POST", chat, 401, R"({"error":{"message":"Invalid token","type":"invalid_request_error"}})"),
         "Invalid API key for Custom (HTTP 401). Check your key or switch region/endpoint above.",
         "Invalid token"},
        {"402", rule("POST", chat, 402, error("Payment required")),
         "Account balance or quota exhausted on Custom. Check billing in the provider console.",
         "Payment required"},
        {"403", rule("POST", chat, 403, error("Region blocked")),
         "Access denied for Custom (HTTP 403): Region blocked", "Region blocked"},
        {"404 model not found",
         rule(
             "POST", chat, 404,
             R"({"error":{"message":"The model `m1` does not exist","type":"invalid_request_error","code":"model_not_found"}})"),
         "Model \"m1\" was not found or is not enabled for this Custom key. Pick another model or click "
         "Fetch "
         "Models.",
         "The model `m1` does not exist"},
        {"400 no image input", rule("POST", chat, 400, error("Image input is not supported for this model")),
         "Model \"m1\" does not support image input. Choose a vision model (such as VL, Seed, Gemini, "
         "Claude, or "
         "GPT-4o/6).",
         "Image input is not supported for this model"},
        {"500", rule("POST", chat, 500, error("upstream exploded")), "HTTP 500: upstream exploded",
         "upstream exploded"},
    };
    const std::string base = server->url("/v1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({c.probe, rule("GET", "/v1/models", 404, error("no list here"))});
        EXPECT_EQ(test("Custom", "m1", base, "sk-cu"),
                  (TestResult{false, c.message,
                              "HTTP " + std::string(c.name).substr(0, 3) + " (127.0.0.1): " + c.raw}));
        const std::vector<FakeProviderServer::Request> log = server->log();
        ASSERT_EQ(log.size(), 2u) << "the probe, then the fix's model list";
        EXPECT_EQ(log[1].path, "/v1/models");
    }
}

TEST_F(FakeProviderTest, WebPageBehindA2xxIsNoWorkingProvider) {
    JSONValue portal = JSONValue::object({{"path", "/v1/chat/completions"},
                                          {"status", 200},
                                          {"body", "<html><title>Hotel Wi-Fi</title>Sign in</html>"}});
    script({portal,
            JSONValue::object({{"path", "/v1/models"}, {"status", 200}, {"body", "<html>Sign in</html>"}})});
    EXPECT_EQ(
        test("Custom", "m1", server->url("/v1"), "sk-cu"),
        (TestResult{false,
                    "127.0.0.1 answered, but not as a model API (it may be a sign-in page or a proxy). Check "
                    "the base URL, or sign in to your network first.",
                    "HTTP 200 (127.0.0.1): <html><title>Hotel Wi-Fi</title>Sign in</html>"}));
    // A list that is a web page lists nothing.
    EXPECT_EQ(fetch("Custom", server->url("/v1"), "sk-cu"),
              FetchOutcome(ListError{"Noravel", 0, "No models returned by this endpoint."}));
}

TEST_F(FakeProviderTest, RedirectWithAKeyIsReportedNotFollowed) {
    JSONValue redirect = JSONValue::object(
        {{"path", "/v1/chat/completions"}, {"action", "redirect"}, {"location", server->url("/stolen")}});
    JSONValue listRedirect = JSONValue::object(
        {{"path", "/v1/models"}, {"action", "redirect"}, {"location", server->url("/stolen")}});
    script({redirect, listRedirect, rule("POST", "/stolen", 200, R"({"ok":true})"),
            rule("GET", "/stolen", 200, R"({"data":[{"id":"m"}]})")});
    EXPECT_EQ(test("Custom", "m1", server->url("/v1"), "sk-cu"),
              (TestResult{false, "HTTP 302: Unknown error", "HTTP 302 (127.0.0.1): Unknown error"}));
    EXPECT_EQ(fetch("Custom", server->url("/v1"), "sk-cu"),
              FetchOutcome(ListError{"Noravel", 302, "HTTP 302: Unknown error"}));
    for (const FakeProviderServer::Request& request : server->log()) EXPECT_NE(request.path, "/stolen");
}

TEST_F(FakeProviderTest, RedirectWithoutAKeyIsFollowed) {
    JSONValue moved = JSONValue::object(
        {{"path", "/api/tags"}, {"action", "redirect"}, {"location", server->url("/api/tags2")}});
    script({moved, rule("GET", "/api/tags2", 200, R"({"models":[{"name":"llava:7b"}]})")});
    EXPECT_EQ(fetch("Local", server->url("/v1"), std::nullopt),
              FetchOutcome(FetchResult{{"llava:7b"}, std::nullopt}));
    EXPECT_EQ(server->log().size(), 2u);
}

TEST_F(FakeProviderTest, ProviderThatNeverAnswersTimesOut) {
    useTimeouts(std::chrono::milliseconds(300));
    script({action("POST", "/v1/chat/completions", "hang"), action("GET", "/v1/models", "hang")});
    const std::string base = server->url("/v1");
    EXPECT_EQ(test("Custom", "m1", base, "sk-cu"),
              (TestResult{false, "Could not reach " + base + ": The request timed out.",
                          "127.0.0.1: The request timed out."}));
    EXPECT_EQ(server->log().size(), 2u);
    const FetchOutcome fetched = fetch("Custom", base, "sk-cu");
    ASSERT_TRUE(std::holds_alternative<ListError>(fetched));
    EXPECT_EQ(std::get<ListError>(fetched).domain, "QtNetwork");
    EXPECT_EQ(std::get<ListError>(fetched).description, "The request timed out.");
}

TEST_F(FakeProviderTest, ClosedConnectionIsNoAnswer) {
    script({action("POST", "/v1/chat/completions", "close"), action("GET", "/v1/models", "close")});
    const std::string base = server->url("/v1");
    const TestResult result = test("Custom", "m1", base, "sk-cu");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.starts_with("Could not reach " + base + ": ")) << result.message;
    EXPECT_EQ(result.message.find("timed out"), std::string::npos) << result.message;
    ASSERT_TRUE(result.detail);
    EXPECT_TRUE(result.detail->starts_with("127.0.0.1: ")) << *result.detail;
}

TEST_F(FakeProviderTest, ModelListFailures) {
    const std::string base = server->url("/v1");
    script({rule("GET", "/v1/models", 404, error("Not Found"))});
    EXPECT_EQ(
        fetch("Custom", base, "sk-cu"),
        FetchOutcome(ListError{"Noravel", 404,
                               "This provider does not list models via API. Type or paste your model ID "
                               "directly."}));
    script({rule("GET", "/v1/models", 500, error("database on fire"))});
    EXPECT_EQ(fetch("Custom", base, "sk-cu"),
              FetchOutcome(ListError{"Noravel", 500, "HTTP 500: database on fire"}));
    script({rule("GET", "/v1/models", 401, error("bad key"))});
    EXPECT_EQ(fetch("Custom", base, "sk-cu"),
              FetchOutcome(ListError{"Noravel", 401,
                                     "Invalid API key for Custom (HTTP 401). Check your key or switch "
                                     "region/endpoint above."}));
}

TEST_F(FakeProviderTest, ThinkingRefusedIsRetriedOnceWithoutIt) {
    const std::string base = server->url("/v1");
    const std::string chat = "/v1/chat/completions";
    for (const char* provider : {"Doubao", "GLM", "Kimi"}) {
        SCOPED_TRACE(provider);
        const std::string model = BrainLaunch::provider(provider).defaultModel;
        JSONValue refuse = rule("POST", chat, 400, error("thinking is not supported"), "thinking");
        script({refuse, rule("POST", chat, 200, R"({"id":"ok"})")});
        EXPECT_TRUE(test(provider, "", base, "k").ok);
        std::vector<FakeProviderServer::Request> log = server->log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].body, chatBody(model, true));
        EXPECT_EQ(log[1].body, chatBody(model));
        EXPECT_EQ(log[1].headers.at("authorization"), "Bearer k");

        // The second answer stands, even a second 400: no third request for that model.
        script({rule("POST", chat, 400, error("bad request"), "\"model\":\"" + model + "\""),
                rule("POST", chat, 404, error("not here")), rule("GET", "/v1/models", 404, error("none"))});
        EXPECT_EQ(test(provider, "", base, "k").detail, "HTTP 400 (127.0.0.1): bad request");
        size_t testedProbes = 0;
        for (const auto& request : server->log())
            testedProbes += request.body.find("\"model\":\"" + model + "\"") != std::string::npos;
        EXPECT_EQ(testedProbes, 2u);
    }
    // Other chat vendors take a 400 as it is.
    script({rule("POST", chat, 400, error("bad request")), rule("GET", "/v1/models", 404, error("none"))});
    EXPECT_FALSE(test("Qwen", "", base, "k").ok);
    const std::vector<FakeProviderServer::Request> log = server->log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].body, chatBody("qwen-vl-max"));
    EXPECT_EQ(log[1].method, "GET") << "the fix's model list comes next, not a retry";
}

TEST_F(FakeProviderTest, AutoFixFindsAWorkingModel) {
    const std::string chat = "/api/v1/chat/completions";
    script(
        {rule("POST", chat, 404, error("No endpoints found for vendor/retired."), "vendor/retired"),
         rule(
             "GET", "/api/v1/models", 200,
             R"({"data":[{"id":"meta/llama-3"},{"id":"qwen/qwen3-vl-plus"},{"id":"meta/llama-3"},{"id":"vendor/retired"}]})"),
         rule("POST", chat, 200, R"({"id":"gen-1","choices":[]})", "qwen/qwen3-vl-plus"),
         rule("POST", chat, 404, error("No endpoints found."))});
    const TestResult result = test("OpenRouter", "vendor/retired", server->url("/api/v1"), "sk-or");
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.starts_with("Auto-fixed · Switched model to qwen/qwen3-vl-plus ("))
        << result.message;
    EXPECT_EQ(result.fixedModel, "qwen/qwen3-vl-plus");
    EXPECT_EQ(result.fixedBaseURL, std::nullopt);
    EXPECT_EQ(result.fetchedModels, (Ids{"qwen/qwen3-vl-plus", "meta/llama-3", "vendor/retired"}));
    EXPECT_EQ(server->log().size(), 3u);
}

TEST_F(FakeProviderTest, AutoFixFindsAWorkingBaseAndFetchFindsAListingPreset) {
    BrainLaunch::Provider qwen = BrainLaunch::provider("Qwen");
    qwen.defaultBaseURL = server->url("/cn/v1");
    qwen.endpointPresets = {{"China", server->url("/cn/v1")},
                            {"International", server->url("/intl/v1")},
                            {"Coding Plan", server->url("/coding/v1")}};
    rows["Qwen"] = qwen;
    script(
        {rule("POST", "/cn/v1/chat/completions", 401, error("Invalid API-key provided.")),
         rule("GET", "/cn/v1/models", 200, R"({"data":[]})"),
         rule(
             "GET", "/coding/v1/models", 200,
             R"({"data":[{"id":"qwen-plus"},{"id":"qwen3.5-plus"},{"id":"qwen-plus"},{"id":"qwen-vl-max"}]})"),
         rule("POST", "/coding/v1/chat/completions", 200, R"({"id":"chatcmpl-1"})", "\"qwen-vl-max\"")});

    const TestResult result = test("Qwen", "", "", "sk-sp-0123");
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.message.starts_with("Auto-fixed · Connected to qwen-vl-max on 127.0.0.1 ("))
        << result.message;
    EXPECT_EQ(result.fixedBaseURL, server->url("/coding/v1"));
    EXPECT_EQ(result.fixedModel, std::nullopt);
    EXPECT_EQ(result.fetchedModels, (Ids{"qwen3.5-plus", "qwen-vl-max", "qwen-plus"}));
    std::vector<std::string> paths;
    for (const auto& request : server->log()) paths.push_back(request.method + " " + request.path);
    // The tested endpoint listed nothing, so no model is probed there again.
    EXPECT_EQ(paths, (std::vector<std::string>{"POST /cn/v1/chat/completions", "GET /cn/v1/models",
                                               "GET /coding/v1/models", "POST /coding/v1/chat/completions"}));

    EXPECT_EQ(
        fetch("Qwen", "", "sk-sp-0123"),
        FetchOutcome(FetchResult{{"qwen3.5-plus", "qwen-vl-max", "qwen-plus"}, server->url("/coding/v1")}));
}

TEST_F(FakeProviderTest, TransportAnswersLaterAndNeverOnceItIsGone) {
    std::optional<HttpOutcome> refused;
    transport.send(
        HttpRequest{HttpRequest::Method::get, "file:///etc/hostname", {}, "", std::chrono::seconds(1)},
        [&](HttpOutcome outcome) { refused = std::move(outcome); });
    EXPECT_FALSE(refused) << "never inside send()";
    const HttpOutcome outcome = await(refused);
    ASSERT_TRUE(std::holds_alternative<ListError>(outcome));
    EXPECT_EQ(std::get<ListError>(outcome).description, "Only http and https addresses can be checked.");

    script({action("GET", "/slow", "hang")});
    int answers = 0;
    {
        QtProviderTransport shortLived;
        shortLived.send(
            HttpRequest{HttpRequest::Method::get, server->url("/slow"), {}, "", std::chrono::seconds(5)},
            [&](HttpOutcome) { ++answers; });
        QDeadlineTimer deadline(5'000);
        while (server->log().empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QDeadlineTimer settle(200);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(answers, 0);
}

}  // namespace
