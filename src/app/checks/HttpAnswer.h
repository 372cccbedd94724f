#pragma once

#include <string>

namespace taluvar::ProviderDiagnostics {

// What a provider answered. A status outside 2xx is an answer, not an error.
struct HttpAnswer {
    // The HTTP status; 0 when the answer was not an HTTP response.
    int status = 0;
    std::string body;

    bool operator==(const HttpAnswer&) const = default;
};

}  // namespace taluvar::ProviderDiagnostics
