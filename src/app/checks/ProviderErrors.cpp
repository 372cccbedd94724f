#include "app/checks/ProviderErrors.h"

#include <initializer_list>

#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"
#include "core/text/Whitespace.h"
#include "core/wire/JSONValue.h"

namespace taluvar::ProviderDiagnostics {

namespace {

constexpr size_t bodyPrefixBytes = 400;
constexpr size_t technicalRawCharacters = 180;

std::optional<std::string> nonEmptyString(const JSONValue* value) {
    if (value == nullptr) return std::nullopt;
    const std::string* text = value->stringPtr();
    if (text == nullptr || text->empty()) return std::nullopt;
    return *text;
}

std::optional<std::string> messageInJSON(std::string_view body) {
    JSONValue document;
    try {
        document = JSONValue::parse(body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (document.asObject() == nullptr) return std::nullopt;
    if (const JSONValue* error = document["error"]; error != nullptr && error->asObject() != nullptr) {
        if (auto message = nonEmptyString((*error)["message"])) return message;
        if (auto type = nonEmptyString((*error)["type"])) return type;
    }
    if (auto message = nonEmptyString(document["message"])) return message;
    return nonEmptyString(document["error"]);
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        if (text.find(part) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::string extractErrorMessage(std::string_view body) {
    if (auto message = messageInJSON(body)) return *message;
    std::string text = trimmedWhitespace(body.substr(0, bodyPrefixBytes));
    if (!text.empty()) return text;
    return "Unknown error";
}

std::string modelNotEnabled(std::string_view providerName, std::string_view vendor, std::string_view model) {
    if (vendor == "doubao")
        return L(
            "Your Ark key works, but model \"%@\" is not enabled on this account. Activate it in "
            "Volcengine Ark Console, or paste an activated model ID / Endpoint ID (ep-...) above.",
            model);
    return L(
        "Model \"%@\" was not found or is not enabled for this %@ key. Pick another model or click "
        "Fetch Models.",
        model, providerName);
}

std::string invalidKey(std::string_view providerName) {
    return L("Invalid API key for %@ (HTTP 401). Check your key or switch region/endpoint above.",
             providerName);
}

std::string friendlyError(int status, std::string_view raw, std::string_view providerName,
                          std::string_view vendor, std::string_view model) {
    const std::string lower = unicode::lowercased(raw);
    if (status == 404 || containsAny(lower, {"does not exist", "do not have access", "model_not_found"}))
        return modelNotEnabled(providerName, vendor, model);
    if (status == 401 ||
        containsAny(lower, {"invalid api key", "incorrect api key", "unauthorized", "invalidapikey"}))
        return invalidKey(providerName);
    if (status == 402 || containsAny(lower, {"insufficient", "arrearage", "quota", "billing"}))
        return L("Account balance or quota exhausted on %@. Check billing in the provider console.",
                 providerName);
    if (status == 403 || containsAny(lower, {"forbidden", "permission"}))
        return L("Access denied for %@ (HTTP 403): %@", providerName, raw);
    if (status == 400 && containsAny(lower, {"image", "vision", "multimodal"}))
        return L(
            "Model \"%@\" does not support image input. Choose a vision model (such as VL, Seed, Gemini, "
            "Claude, or GPT-4o/6).",
            model);
    return "HTTP " + std::to_string(status) + ": " + unicode::prefixGraphemes(raw, technicalRawCharacters);
}

}  // namespace taluvar::ProviderDiagnostics
