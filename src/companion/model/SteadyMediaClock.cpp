#include "companion/model/SteadyMediaClock.h"

#include <chrono>

namespace taluvar {

double SteadyMediaClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace taluvar
