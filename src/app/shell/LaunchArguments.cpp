#include "app/shell/LaunchArguments.h"

#include <algorithm>

namespace taluvar {

LaunchArguments LaunchArguments::from(int argc, const char* const* argv) {
    std::vector<std::string> list;
    for (int i = 0; i < argc; ++i) list.emplace_back(argv[i] ? argv[i] : "");
    return LaunchArguments(std::move(list));
}

std::optional<std::string> LaunchArguments::shot() const {
    return value("--shot");
}

std::optional<std::string> LaunchArguments::value(std::string_view option) const {
    auto first = std::find(m_argv.begin(), m_argv.end(), option);
    if (first == m_argv.end() || first + 1 == m_argv.end()) return std::nullopt;
    return *(first + 1);
}

bool LaunchArguments::has(std::string_view flag) const {
    return std::find(m_argv.begin(), m_argv.end(), flag) != m_argv.end();
}

}  // namespace taluvar
