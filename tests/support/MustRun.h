#pragma once

#include <cstdlib>
#include <string>

namespace taluvar::test {

// CI must run the tests that need a display or a service for real; elsewhere a
// missing service skips them.
inline bool mustRun() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

}  // namespace taluvar::test
