#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taluvar::ProviderDiagnostics {

// One request to a model provider, built by the checks and sent by a transport.
struct HttpRequest {
    enum class Method { get, post };

    Method method = Method::get;
    std::string url;
    // Names as the provider documents them; no name appears twice.
    std::vector<std::pair<std::string, std::string>> headers;
    // The request body's bytes; empty for a GET.
    std::string body;
    // Longest quiet time before the transfer is given up.
    std::chrono::milliseconds timeout{0};
    // An API key travels in the headers. Such a request follows no redirect,
    // so the key never reaches an address it was not meant for; the redirect
    // is handed back as the answer it is.
    bool carriesKey = false;

    [[nodiscard]] static std::string_view methodText(Method method) {
        return method == Method::post ? "POST" : "GET";
    }
    // The value of the header of that name (compared without case), or nullptr.
    [[nodiscard]] const std::string* header(std::string_view name) const;

    bool operator==(const HttpRequest&) const = default;
};

}  // namespace taluvar::ProviderDiagnostics
