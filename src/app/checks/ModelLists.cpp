#include "app/checks/ModelLists.h"

#include <set>

#include "core/text/Unicode.h"
#include "core/wire/JSONValue.h"

namespace taluvar::ProviderDiagnostics {

namespace {

// The member when it is an array whose every element is an object.
const JSONValue::Array* arrayOfObjects(const JSONValue& document, std::string_view key) {
    const JSONValue* member = document[key];
    if (member == nullptr) return nullptr;
    const JSONValue::Array* array = member->asArray();
    if (array == nullptr) return nullptr;
    for (const JSONValue& element : *array) {
        if (element.asObject() == nullptr) return nullptr;
    }
    return array;
}

std::vector<std::string> strings(const JSONValue::Array& elements, std::string_view key) {
    std::vector<std::string> ids;
    for (const JSONValue& element : elements) {
        const JSONValue* value = element[key];
        if (value != nullptr && value->stringPtr() != nullptr) ids.push_back(*value->stringPtr());
    }
    return ids;
}

bool isVisionModel(std::string_view id) {
    const std::string lower = unicode::lowercased(id);
    for (std::string_view keyword : visionKeywords) {
        if (lower.find(keyword) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> parseModelIDs(std::string_view body, std::string_view vendor) {
    JSONValue document;
    try {
        document = JSONValue::parse(body);
    } catch (const std::exception&) {
        return {};
    }
    if (document.asObject() == nullptr) return {};

    if (vendor == "ollama") {
        if (const auto* models = arrayOfObjects(document, "models")) return strings(*models, "name");
    }
    if (vendor == "gemini") {
        if (const auto* models = arrayOfObjects(document, "models")) {
            std::vector<std::string> ids = strings(*models, "name");
            constexpr std::string_view prefix = "models/";
            for (std::string& id : ids) {
                if (id.starts_with(prefix)) id.erase(0, prefix.size());
            }
            return ids;
        }
    }
    if (const auto* data = arrayOfObjects(document, "data")) return strings(*data, "id");
    if (const auto* models = arrayOfObjects(document, "models")) {
        std::vector<std::string> ids;
        for (const JSONValue& element : *models) {
            const JSONValue* id = element["id"];
            const JSONValue* name = element["name"];
            if (id != nullptr && id->stringPtr() != nullptr)
                ids.push_back(*id->stringPtr());
            else if (name != nullptr && name->stringPtr() != nullptr)
                ids.push_back(*name->stringPtr());
        }
        return ids;
    }
    return {};
}

std::vector<std::string> prioritizeVisionModels(const std::vector<std::string>& ids) {
    std::set<std::string_view> seen;
    std::vector<std::string> vision;
    std::vector<std::string> others;
    for (const std::string& id : ids) {
        if (!seen.insert(id).second) continue;
        (isVisionModel(id) ? vision : others).push_back(id);
    }
    vision.insert(vision.end(), others.begin(), others.end());
    return vision;
}

}  // namespace taluvar::ProviderDiagnostics
