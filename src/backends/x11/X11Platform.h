#pragma once

#include <memory>

#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar {

// Registers the "x11" backend with Platform. Input monitor events are handed
// to the main thread through the dispatcher.
void registerX11Backend(std::shared_ptr<MainThreadDispatcher> dispatcher);

}  // namespace taluvar
