#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taluvar {

// The command line as the entry point and the screenshot mode read it.
class LaunchArguments {
  public:
    explicit LaunchArguments(std::vector<std::string> argv) : m_argv(std::move(argv)) {}
    [[nodiscard]] static LaunchArguments from(int argc, const char* const* argv);

    [[nodiscard]] const std::vector<std::string>& argv() const { return m_argv; }

    // The screen name after the first "--shot"; none when there is no "--shot"
    // or the first one is the last argument (later ones are never looked at).
    [[nodiscard]] std::optional<std::string> shot() const;
    // The argument after the first occurrence of the option; none when the
    // option is absent or that occurrence is the last argument.
    [[nodiscard]] std::optional<std::string> value(std::string_view option) const;
    [[nodiscard]] bool has(std::string_view flag) const;

  private:
    std::vector<std::string> m_argv;
};

}  // namespace taluvar
