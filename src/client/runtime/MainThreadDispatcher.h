#pragma once

#include <functional>

namespace taluvar {

// Hands work to the thread that owns the application state. Logic takes one
// of these instead of reaching for the event loop, so tests can run the
// posted work themselves.
class MainThreadDispatcher {
  public:
    virtual ~MainThreadDispatcher() = default;
    // Never runs the work inline; it runs later, in posting order.
    virtual void post(std::function<void()> work) = 0;
};

}  // namespace taluvar
