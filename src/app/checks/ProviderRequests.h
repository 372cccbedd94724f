#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/checks/HttpRequest.h"
#include "core/brain/BrainLaunch.h"

namespace taluvar::ProviderDiagnostics {

// Vendors whose chat probe switches thinking off; one that is refused with
// 400 is sent once more without it.
[[nodiscard]] bool probeCarriesThinking(std::string_view vendor);

// The smallest request that shows whether a model answers at that base URL
// with that key: one "hi" asking for at most 8 or 16 tokens. Paths are
// appended to the base as they are; the model id goes in unchanged.
[[nodiscard]] HttpRequest probeRequest(std::string_view vendor, std::string_view model,
                                       std::string_view baseURL, const std::optional<std::string>& apiKey,
                                       std::chrono::milliseconds timeout, bool withThinking = true);

// The model-list request of one endpoint; none when the base URL or the list
// URL is no URL.
[[nodiscard]] std::optional<HttpRequest> modelListRequest(const BrainLaunch::Provider& provider,
                                                          std::string_view baseURL,
                                                          const std::optional<std::string>& apiKey,
                                                          std::chrono::milliseconds timeout);

}  // namespace taluvar::ProviderDiagnostics
