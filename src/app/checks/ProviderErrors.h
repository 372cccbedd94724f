#pragma once

#include <string>
#include <string_view>

namespace taluvar::ProviderDiagnostics {

// The provider's own message in a failure's body: the JSON error message or
// type, else the start of the body as text; never empty.
[[nodiscard]] std::string extractErrorMessage(std::string_view body);

// The wording for a model the provider does not know or has not enabled for the key.
[[nodiscard]] std::string modelNotEnabled(std::string_view providerName, std::string_view vendor,
                                          std::string_view model);
// The wording for a key the provider refused.
[[nodiscard]] std::string invalidKey(std::string_view providerName);

// One line a user can act on for a provider's failure: another model, the key,
// billing, access, image input; else a short technical line. `status` is 0
// when no HTTP answer came.
[[nodiscard]] std::string friendlyError(int status, std::string_view raw, std::string_view providerName,
                                        std::string_view vendor, std::string_view model);

}  // namespace taluvar::ProviderDiagnostics
