#pragma once

#include <functional>
#include <variant>

#include "app/checks/HttpAnswer.h"
#include "app/checks/HttpRequest.h"
#include "app/checks/ListError.h"

namespace taluvar::ProviderDiagnostics {

// An answer, or the reason none came (no route, refused, timed out, TLS).
using HttpOutcome = std::variant<HttpAnswer, ListError>;

// Sends one request to a provider. Lives on the main thread; `done` runs
// there later from the event loop, never inside send(), and never once the
// transport is gone.
class ProviderTransport {
  public:
    virtual ~ProviderTransport() = default;
    virtual void send(HttpRequest request, std::function<void(HttpOutcome)> done) = 0;
};

}  // namespace taluvar::ProviderDiagnostics
