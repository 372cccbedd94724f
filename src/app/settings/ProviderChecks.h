#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/checks/Checker.h"

namespace taluvar {

// The two provider checks the settings start, as the settings call them, so
// tests can answer them by hand. Each calls its callback once, on the main
// thread, possibly before it returns.
struct ProviderChecks {
    using TestDone = std::function<void(ProviderDiagnostics::TestResult)>;
    using FetchDone = std::function<void(ProviderDiagnostics::FetchOutcome)>;

    std::function<void(const std::string& provider, const std::string& model, const std::string& baseURL,
                       const std::optional<std::string>& apiKey, TestDone done)>
        test;
    std::function<void(const std::string& provider, const std::string& baseURL,
                       const std::optional<std::string>& apiKey, FetchDone done)>
        fetch;

    // Both through one checker, kept alive by them.
    [[nodiscard]] static ProviderChecks through(std::shared_ptr<ProviderDiagnostics::Checker> checker) {
        ProviderChecks checks;
        checks.test = [checker](const std::string& provider, const std::string& model,
                                const std::string& base, const std::optional<std::string>& key,
                                TestDone done) {
            checker->testConnection(provider, model, base, key, std::move(done));
        };
        checks.fetch = [checker](const std::string& provider, const std::string& base,
                                 const std::optional<std::string>& key, FetchDone done) {
            checker->fetchModels(provider, base, key, std::move(done));
        };
        return checks;
    }
};

}  // namespace taluvar
