#pragma once

#include <string>
#include <string_view>

namespace taluvar::ProviderDiagnostics {

// A failure shown to the user: an unusable base URL or an HTTP failure
// (domain "Noravel"), or the network layer's own error, passed on as it came.
struct ListError {
    static constexpr std::string_view ownDomain = "Noravel";
    // The network layer's errors (its error number as the code).
    static constexpr std::string_view networkDomain = "QtNetwork";
    // Codes of the own domain besides HTTP statuses.
    static constexpr int invalidURLCode = -1;
    static constexpr int notHTTPCode = 0;

    std::string domain;
    int code = 0;
    std::string description;

    bool operator==(const ListError&) const = default;
};

}  // namespace taluvar::ProviderDiagnostics
