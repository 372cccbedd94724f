#pragma once

#include <chrono>

namespace taluvar::ProviderDiagnostics {

// How long each request of a check may stay quiet before it is given up.
struct CheckTimeouts {
    std::chrono::milliseconds testProbe{12'000};
    std::chrono::milliseconds fixList{7'000};
    std::chrono::milliseconds fixProbe{8'000};
    std::chrono::milliseconds fetchList{12'000};

    bool operator==(const CheckTimeouts&) const = default;
};

}  // namespace taluvar::ProviderDiagnostics
