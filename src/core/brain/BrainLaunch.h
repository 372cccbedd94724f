#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/InputMode.h"

namespace taluvar::BrainLaunch {

// A named alternative base address of a provider (a region or a plan).
struct EndpointPreset {
    std::string label;
    std::string url;

    bool operator==(const EndpointPreset&) const = default;
};

// One model provider the user can choose.
struct Provider {
    std::string name;
    std::string vendor;
    std::optional<std::string> keyAccount;
    std::string defaultModel;
    std::string defaultBaseURL;
    std::vector<EndpointPreset> endpointPresets;
    std::vector<std::string> suggestedModels;
    std::string keyHint;

    // The demo row: no key, no network, dry-run only.
    [[nodiscard]] bool scripted() const { return vendor == "fake"; }
    // The variable that overrides the vendor's base address in the brain.
    [[nodiscard]] std::string baseURLEnv() const;

    bool operator==(const Provider&) const = default;
};

[[nodiscard]] const std::vector<Provider>& providers();
// Case-insensitive lookup by name; an unknown name gives the first row.
[[nodiscard]] const Provider& provider(std::string_view name);
[[nodiscard]] const std::vector<std::string>& keyAccounts();
// "vendor:model", with the row's default model when the model text is blank.
[[nodiscard]] std::string spec(std::string_view providerName, std::string_view model);

// The scripted provider forces dry run; drive without consent becomes background.
[[nodiscard]] InputMode effectiveMode(InputMode requested, std::string_view providerName, bool driveConsent);

struct Endpoint {
    std::string host;
    int port = 0;

    bool operator==(const Endpoint&) const = default;
};

// The loopback host and port of a brain address this system may start a brain
// for; none for any other address.
[[nodiscard]] std::optional<Endpoint> localEndpoint(std::string_view brainURL);

// What the brain's installation recorded in brain.json.
struct Install {
    std::optional<std::string> python;
    std::optional<std::string> root;

    bool operator==(const Install&) const = default;
};

// Reads the install record; none when the text is not a JSON object or a
// field is present with another type than a string.
[[nodiscard]] std::optional<Install> decodeInstall(std::string_view json);

struct Command {
    std::string executable;
    std::vector<std::string> arguments;

    bool operator==(const Command&) const = default;
};

class LaunchError : public std::runtime_error {
  public:
    enum class Kind { notInstalled };

    explicit LaunchError(Kind kind);
    [[nodiscard]] Kind kind() const { return m_kind; }

  private:
    Kind m_kind;
};

inline constexpr std::string_view notInstalledMessage =
    "Noravel could not find its brain. In the Noravel folder, run: make app";

// Where the log is shown to the user when it says nothing.
inline constexpr std::string_view defaultLogPathForUser = "~/.local/state/Noravel/brain.log";

[[nodiscard]] std::string rootNextTo(std::string_view bundlePath);
[[nodiscard]] std::string embeddedPython(std::string_view bundlePath);

// The brain's command line from what is installed; throws LaunchError when
// neither an interpreter nor a runner can be found.
[[nodiscard]] Command command(const std::optional<Install>& install, std::string_view bundlePath,
                              const std::vector<std::string>& uvCandidates, std::string_view host, int port,
                              std::string_view providerSpec,
                              const std::function<bool(const std::string&)>& exists);

// One sentence for the user from the tail of a failed brain's log.
[[nodiscard]] std::string explain(std::string_view logTail, int port,
                                  std::string_view logPathForUser = defaultLogPathForUser);

}  // namespace taluvar::BrainLaunch
