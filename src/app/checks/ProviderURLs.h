#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/brain/BrainLaunch.h"

namespace taluvar::ProviderDiagnostics {

// The key prefix of the Qwen coding plan, whose endpoints are tried first.
inline constexpr std::string_view qwenCodingPlanKeyPrefix = "sk-sp-";

// Whether the text is an absolute URL with a scheme and a host.
[[nodiscard]] bool makesURL(std::string_view text);
// The host part of the URL, or the text itself when it has none.
[[nodiscard]] std::string hostOrText(std::string_view url);
// The URL with its whole path replaced, everything else kept; none when the
// text is no URL.
[[nodiscard]] std::optional<std::string> withPath(std::string_view url, std::string_view path);

// A host name or address that means this computer: "localhost" or a loopback
// address, IPv4 or IPv6.
[[nodiscard]] bool isThisComputer(std::string_view host);
// The host a key would travel to unencrypted: a plain http URL whose host is
// not this computer. None for https, loopback and text that is no URL.
[[nodiscard]] std::optional<std::string> cleartextRemoteHost(std::string_view url);

// The user's model trimmed, or the provider's default when that leaves nothing.
[[nodiscard]] std::string cleanedModel(std::string_view model, const BrainLaunch::Provider& provider);
// The user's base URL trimmed of white space and of "/" at both ends, or the
// provider's default when that leaves nothing.
[[nodiscard]] std::string cleanedBaseURL(std::string_view baseURL, const BrainLaunch::Provider& provider);

// The base URLs to try, the one in use first, then the presets (Qwen's coding
// plan first for a coding-plan key), each once.
[[nodiscard]] std::vector<std::string> candidateEndpoints(const BrainLaunch::Provider& provider,
                                                          std::string_view initialBaseURL,
                                                          const std::optional<std::string>& apiKey);

}  // namespace taluvar::ProviderDiagnostics
