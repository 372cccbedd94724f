#pragma once

#include <string>
#include <string_view>

namespace taluvar {

// The tray icon's accessible label for the buddy's state, named by its case
// ("idle", "working", …): "Noravel" while idle, else "Noravel, " and the
// state's word.
[[nodiscard]] std::string statusLabel(std::string_view buddyState);

}  // namespace taluvar
