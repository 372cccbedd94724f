#pragma once

#include <set>
#include <string>
#include <vector>

namespace taluvar {

// One selectable interface language. The entry with the empty code follows the system.
struct AppLanguage {
    std::string code;
    std::string nativeName;

    // The picker's entries, the system entry first.
    [[nodiscard]] static const std::vector<AppLanguage>& all();
    // Every code of all(), the empty one included.
    [[nodiscard]] static const std::set<std::string, std::less<>>& validCodes();

    [[nodiscard]] const std::string& id() const { return code; }

    friend bool operator==(const AppLanguage&, const AppLanguage&) = default;
};

}  // namespace taluvar
