#pragma once

#include <string_view>

namespace taluvar {

// Notes in the log at debug level (NORAVEL_LOG=app.debug) that a stage of
// start-up is done, with the steady clock's reading in milliseconds, so that
// whoever started the process can tell where its start-up went.
void markStartup(std::string_view stage);

}  // namespace taluvar
