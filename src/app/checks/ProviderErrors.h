#pragma once

#include <string>
#include <string_view>

namespace taluvar::ProviderDiagnostics {

// The provider's own message in a failure's body: the JSON error message or
// type, else the start of the body as text; never empty.
[[nodiscard]] std::string extractErrorMessage(std::string_view body);

// One line a user can act on for a provider's failure: another model, the key,
// billing, access, image input; else a short technical line. `status` is 0
// when no HTTP answer came.
[[nodiscard]] std::string friendlyError(int status, std::string_view raw, std::string_view providerName,
                                        std::string_view vendor, std::string_view model);

}  // namespace taluvar::ProviderDiagnostics
