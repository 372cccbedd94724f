#include "core/wire/SessionCreate.h"

namespace taluvar {

SessionCreate::SessionCreate(std::string clientName, std::vector<DisplayInfo> displayList,
                             InputMode inputMode, std::string inputBackend,
                             std::optional<std::string> targetApp,
                             std::optional<std::vector<std::string>> capabilityList)
    : client(std::move(clientName)),
      displays(std::move(displayList)),
      mode(rawValue(inputMode)),
      input_backend(std::move(inputBackend)),
      target_app(std::move(targetApp)),
      capabilities(std::move(capabilityList)) {
    modes.emplace_back(rawValue(InputMode::dryRun));
    if (inputMode != InputMode::dryRun) modes.push_back(mode);
}

}  // namespace taluvar
