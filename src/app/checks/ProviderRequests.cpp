#include "app/checks/ProviderRequests.h"

#include "app/checks/ProviderURLs.h"
#include "core/text/Unicode.h"
#include "core/wire/JSONValue.h"

namespace taluvar::ProviderDiagnostics {

namespace {

constexpr std::string_view anthropicVersion = "2023-06-01";

JSONValue userHi() {
    return JSONValue::object({{"role", "user"}, {"content", "hi"}});
}

void addKeyHeader(HttpRequest& request, std::string name, std::string value) {
    request.headers.emplace_back(std::move(name), std::move(value));
    request.carriesKey = true;
}

}  // namespace

const std::string* HttpRequest::header(std::string_view name) const {
    const std::string wanted = unicode::lowercased(name);
    for (const auto& [key, value] : headers) {
        if (unicode::lowercased(key) == wanted) return &value;
    }
    return nullptr;
}

bool probeCarriesThinking(std::string_view vendor) {
    return vendor == "doubao" || vendor == "glm" || vendor == "kimi";
}

HttpRequest probeRequest(std::string_view vendor, std::string_view model, std::string_view baseURL,
                         const std::optional<std::string>& apiKey, std::chrono::milliseconds timeout,
                         bool withThinking) {
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.timeout = timeout;
    request.headers.emplace_back("content-type", "application/json");
    const std::string base(baseURL);
    JSONValue body;
    if (vendor == "anthropic") {
        request.url = base + "/messages";
        request.headers.emplace_back("anthropic-version", anthropicVersion);
        if (apiKey) addKeyHeader(request, "x-api-key", *apiKey);
        body = JSONValue::object(
            {{"model", model}, {"max_tokens", 8}, {"messages", JSONValue::array({userHi()})}});
    } else if (vendor == "gemini") {
        std::string_view id = model;
        if (id.starts_with("models/")) id.remove_prefix(std::string_view("models/").size());
        request.url = base + "/models/" + std::string(id) + ":generateContent";
        if (apiKey) addKeyHeader(request, "x-goog-api-key", *apiKey);
        JSONValue part = JSONValue::object({{"text", "hi"}});
        body = JSONValue::object(
            {{"contents",
              JSONValue::array({JSONValue::object({{"role", "user"}, {"parts", JSONValue::array({part})}})})},
             {"generationConfig", JSONValue::object({{"maxOutputTokens", 8}})}});
    } else if (vendor == "openai") {
        request.url = base + "/responses";
        if (apiKey) addKeyHeader(request, "authorization", "Bearer " + *apiKey);
        body = JSONValue::object({{"model", model},
                                  {"input", JSONValue::array({userHi()})},
                                  {"max_output_tokens", 16},
                                  {"store", false}});
    } else {
        request.url = base + "/chat/completions";
        if (apiKey && !apiKey->empty()) addKeyHeader(request, "authorization", "Bearer " + *apiKey);
        body = JSONValue::object(
            {{"model", model}, {"messages", JSONValue::array({userHi()})}, {"max_tokens", 16}});
        if (withThinking && probeCarriesThinking(vendor))
            body.set("thinking", JSONValue::object({{"type", "disabled"}}));
    }
    request.body = body.write();
    return request;
}

std::optional<HttpRequest> modelListRequest(const BrainLaunch::Provider& provider, std::string_view baseURL,
                                            const std::optional<std::string>& apiKey,
                                            std::chrono::milliseconds timeout) {
    if (!makesURL(baseURL)) return std::nullopt;
    HttpRequest request;
    request.method = HttpRequest::Method::get;
    request.timeout = timeout;
    request.headers.emplace_back("accept", "application/json");
    const std::string base(baseURL);
    if (provider.vendor == "ollama") {
        // Ollama lists its models outside the OpenAI-style path; no key goes to it.
        request.url = withPath(baseURL, "/api/tags").value_or(base + "/models");
    } else {
        request.url = base + "/models";
        if (apiKey && !apiKey->empty()) {
            if (provider.vendor == "anthropic") {
                addKeyHeader(request, "x-api-key", *apiKey);
                request.headers.emplace_back("anthropic-version", anthropicVersion);
            } else if (provider.vendor == "gemini") {
                addKeyHeader(request, "x-goog-api-key", *apiKey);
            } else {
                addKeyHeader(request, "authorization", "Bearer " + *apiKey);
            }
        }
    }
    if (!makesURL(request.url)) return std::nullopt;
    return request;
}

}  // namespace taluvar::ProviderDiagnostics
