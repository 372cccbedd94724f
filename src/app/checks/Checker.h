#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/checks/CheckTimeouts.h"
#include "app/checks/FetchResult.h"
#include "app/checks/ProviderTransport.h"
#include "app/checks/TestResult.h"
#include "core/brain/BrainLaunch.h"

namespace taluvar::ProviderDiagnostics {

// The settings' "Test connection" and "Fetch models": straight to the
// provider over HTTP, never through the brain, one request at a time.
// Main thread only. Answers that need no request (the demo provider, an
// unusable base URL, a missing key) come before the call returns; the others
// later from the event loop. Once the checker is gone, nothing is answered.
class Checker {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using ProviderLookup = std::function<BrainLaunch::Provider(std::string_view name)>;

    struct Options {
        CheckTimeouts timeouts;
        Clock clock;            // steady clock when empty
        ProviderLookup lookup;  // the built-in catalogue when empty
    };

    explicit Checker(ProviderTransport& transport);
    Checker(ProviderTransport& transport, Options options);
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    // Whether the provider, model, base URL and key work; when they do not,
    // other endpoints and models are tried before the failure is explained.
    void testConnection(std::string_view providerName, std::string_view model, std::string_view baseURL,
                        const std::optional<std::string>& apiKey, std::function<void(TestResult)> done);

    // The models the provider offers to this key, vision models first, from
    // the first candidate endpoint that lists any.
    void fetchModels(std::string_view providerName, std::string_view baseURL,
                     const std::optional<std::string>& apiKey, std::function<void(FetchOutcome)> done);

  private:
    ProviderTransport& m_transport;
    Options m_options;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace taluvar::ProviderDiagnostics
