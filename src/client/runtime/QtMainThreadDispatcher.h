#pragma once

#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar {

// Posts work to the thread of the running QCoreApplication. Without an
// application object the work cannot run; it is dropped with a log line.
class QtMainThreadDispatcher final : public MainThreadDispatcher {
  public:
    void post(std::function<void()> work) override;
};

}  // namespace taluvar
