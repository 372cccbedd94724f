#pragma once

#include <QLocale>
#include <string>
#include <vector>

namespace taluvar {

// The interface language of this run: the stored choice, or, when the user
// follows the system, the first of the system's preferred languages that
// Noravel has ("de-AT" is German, "zh-TW" Traditional Chinese), else English.
[[nodiscard]] std::string interfaceLanguage(const std::string& chosen,
                                            const std::vector<std::string>& preferred);

// The locale dates and times are written in for this run: the interface
// language's words, in the system's regional conventions where the locale
// data has the pair (English in Germany writes 14:05), else the language's own.
[[nodiscard]] QLocale interfaceLocale(const std::string& code, const QLocale& system);

}  // namespace taluvar
