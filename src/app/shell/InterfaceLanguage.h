#pragma once

#include <string>
#include <vector>

namespace taluvar {

// The interface language of this run: the stored choice, or, when the user
// follows the system, the first of the system's preferred languages that
// Noravel has ("de-AT" is German, "zh-TW" Traditional Chinese), else English.
[[nodiscard]] std::string interfaceLanguage(const std::string& chosen,
                                            const std::vector<std::string>& preferred);

}  // namespace taluvar
