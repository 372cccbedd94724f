#pragma once

#include <memory>

#include "client/platform/Platform.h"
#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar {

// The "x11" backend for the platform factory. Input monitor events are handed
// to the main thread through the dispatcher.
[[nodiscard]] Platform::Maker x11Backend(std::shared_ptr<MainThreadDispatcher> dispatcher);

}  // namespace taluvar
