#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/checks/ListError.h"

namespace taluvar::ProviderDiagnostics {

// The models "Fetch models" found.
struct FetchResult {
    // Without duplicates, vision models first.
    std::vector<std::string> models;
    // The endpoint that answered, when it is not the base URL asked for.
    std::optional<std::string> baseURL;

    bool operator==(const FetchResult&) const = default;
};

using FetchOutcome = std::variant<FetchResult, ListError>;

}  // namespace taluvar::ProviderDiagnostics
