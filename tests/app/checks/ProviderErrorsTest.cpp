#include "app/checks/ProviderErrors.h"

#include <gtest/gtest.h>

using namespace taluvar::ProviderDiagnostics;

namespace {

struct MessageCase {
    const char* name;
    std::string body;
    std::string expected;
};

TEST(ExtractErrorMessage, FindsTheProvidersOwnMessage) {
    const std::string longText(450, 'a');
    // 399 ASCII bytes, then a three-byte character that byte 400 cuts.
    const std::string cut = std::string(399, 'b') + "\xE2\x82\xAC" + "tail";
    const MessageCase cases[] = {
        {"error object message before type", R"({"error":{"message":"Bad key","type":"auth_error"}})",
         "Bad key"},
        {"error object type alone", R"({"error":{"type":"overloaded_error"}})", "overloaded_error"},
        {"empty message falls to type", R"({"error":{"message":"","type":"t"}})", "t"},
        {"error string", R"({"error":"quota exceeded"})", "quota exceeded"},
        {"top-level message", R"({"message":"Not allowed"})", "Not allowed"},
        {"message before error string", R"({"message":"first","error":"second"})", "first"},
        {"found messages are not trimmed", R"({"message":"  spaced  "})", "  spaced  "},
        {"object without those members", R"(  {"detail":"x"}  )", R"({"detail":"x"})"},
        {"error object without message or type", R"({"error":{"code":5}})", R"({"error":{"code":5}})"},
        {"not JSON", "  <html>Bad gateway</html>\n", "<html>Bad gateway</html>"},
        {"a JSON array", R"([{"message":"x"}])", R"([{"message":"x"}])"},
        {"empty body", "", "Unknown error"},
        {"blanks only", " \n\t ", "Unknown error"},
        {"long text keeps 400 bytes", longText, std::string(400, 'a')},
        {"cut character becomes U+FFFD", cut, std::string(399, 'b') + "\xEF\xBF\xBD"},
    };
    for (const MessageCase& c : cases) EXPECT_EQ(extractErrorMessage(c.body), c.expected) << c.name;
}

struct FriendlyCase {
    const char* name;
    int status;
    std::string raw;
    std::string vendor;
    std::string model;
    std::string expected;
};

TEST(FriendlyError, MapsStatusAndMessageToAdvice) {
    const std::string notFound =
        "Model \"m1\" was not found or is not enabled for this Acme key. Pick another model or click Fetch "
        "Models.";
    const std::string badKey =
        "Invalid API key for Acme (HTTP 401). Check your key or switch region/endpoint above.";
    const std::string billing =
        "Account balance or quota exhausted on Acme. Check billing in the provider console.";
    const std::string noImages =
        "Model \"m1\" does not support image input. Choose a vision model (such as VL, Seed, Gemini, Claude, "
        "or "
        "GPT-4o/6).";
    const std::string long200(200, 'x');
    const FriendlyCase cases[] = {
        {"404 whatever the body says", 404, "quota", "openai", "m1", notFound},
        {"400 model_not_found before image", 400, "model_not_found: image", "openai", "m1", notFound},
        {"does not exist", 400, "The model m1 Does Not Exist", "openai", "m1", notFound},
        {"do not have access", 500, "You do not have access", "openai", "m1", notFound},
        {"doubao wording", 404, "", "doubao", "ep-2024",
         "Your Ark key works, but model \"ep-2024\" is not enabled on this account. Activate it in "
         "Volcengine Ark "
         "Console, or paste an activated model ID / Endpoint ID (ep-...) above."},
        {"empty model still quoted", 404, "", "openai", "",
         "Model \"\" was not found or is not enabled for this Acme key. Pick another model or click Fetch "
         "Models."},
        {"401", 401, "nope", "openai", "m1", badKey},
        {"incorrect api key at 400", 400, "Incorrect API key provided", "openai", "m1", badKey},
        {"InvalidApiKey", 400, "InvalidApiKey", "qwen", "m1", badKey},
        {"unauthorized", 500, "Unauthorized", "openai", "m1", badKey},
        {"402", 402, "pay", "openai", "m1", billing},
        {"500 insufficient balance", 500, "Insufficient balance", "deepseek", "m1", billing},
        {"arrearage", 400, "Arrearage", "qwen", "m1", billing},
        {"403 ends with the raw message", 403, "Region Blocked", "openai", "m1",
         "Access denied for Acme (HTTP 403): Region Blocked"},
        {"500 permission", 500, "missing Permission x", "openai", "m1",
         "Access denied for Acme (HTTP 403): missing Permission x"},
        {"400 image", 400, "Image input is not supported", "openai", "m1", noImages},
        {"400 multimodal", 400, "not a multimodal model", "glm", "m1", noImages},
        {"image needs status 400", 500, "image failure", "openai", "m1", "HTTP 500: image failure"},
        {"400 otherwise technical", 400, "bad request", "openai", "m1", "HTTP 400: bad request"},
        {"no HTTP answer", 0, "Connection refused", "openai", "m1", "HTTP 0: Connection refused"},
        {"cut after 180 characters", 0, long200, "openai", "m1", "HTTP 0: " + std::string(180, 'x')},
        {"characters, not bytes", 418, std::string(181, 'x').replace(179, 1, "\xC3\xA9"), "openai", "m1",
         "HTTP 418: " + std::string(179, 'x') + "\xC3\xA9"},
    };
    for (const FriendlyCase& c : cases)
        EXPECT_EQ(friendlyError(c.status, c.raw, "Acme", c.vendor, c.model), c.expected) << c.name;
}

}  // namespace
