#include "core/brain/LiveProviders.h"

#include <algorithm>

#include "core/brain/BrainLaunch.h"
#include "core/text/Unicode.h"
#include "core/text/Whitespace.h"

namespace taluvar::LiveProviders {

std::string forApp(const std::optional<std::string>& provider) {
    if (!provider) return std::string(appDefault);
    std::string_view text = *provider;
    size_t start = text.find_first_not_of(':');
    if (start == std::string_view::npos) return std::string(appDefault);
    std::string_view first = text.substr(start, text.find(':', start) - start);
    if (std::find(appVendors.begin(), appVendors.end(), unicode::lowercased(first)) != appVendors.end())
        return *provider;
    return std::string(appDefault);
}

std::string resolve(const std::optional<std::string>& preference, std::string_view plannerProvider,
                    const std::function<bool(const std::string&)>& hasKey) {
    std::string trimmed = trimmedWhitespace(preference.value_or(""));
    if (!trimmed.empty() && trimmed != "auto") return forApp(trimmed);

    const BrainLaunch::Provider& planner = BrainLaunch::provider(plannerProvider);
    if (planner.vendor == "gemini" && hasKey("GEMINI_API_KEY")) return std::string(appDefault);
    if (planner.vendor == "openai" && hasKey("OPENAI_API_KEY")) return std::string(openaiDefault);
    if (planner.keyAccount && !hasKey(*planner.keyAccount)) {
        if (hasKey("GEMINI_API_KEY")) return std::string(appDefault);
        if (hasKey("OPENAI_API_KEY")) return std::string(openaiDefault);
        return std::string(handsfree);
    }
    return std::string(handsfree);
}

}  // namespace taluvar::LiveProviders
