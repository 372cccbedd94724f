#pragma once

#include <optional>
#include <string>
#include <vector>

namespace taluvar::ProviderDiagnostics {

// The outcome of "Test connection".
struct TestResult {
    // A probe was answered with 2xx and a JSON object.
    bool ok = false;
    // One line for the user, in the interface language.
    std::string message;
    // A technical second line (the refused base URL, or status, host and the
    // provider's own message), and the warning when the key went unencrypted.
    std::optional<std::string> detail;
    // The model and base URL that worked, when the automatic fix found others.
    std::optional<std::string> fixedModel;
    std::optional<std::string> fixedBaseURL;
    // After an automatic fix: the working endpoint's models, vision models first.
    std::vector<std::string> fetchedModels;

    bool operator==(const TestResult&) const = default;
};

}  // namespace taluvar::ProviderDiagnostics
