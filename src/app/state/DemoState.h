#pragma once

#include <cstdint>
#include <string>

namespace taluvar {

// The onboarding dry run's progress.
struct DemoState {
    enum class Kind { done, failed, idle, running };

    Kind kind = Kind::idle;
    int64_t planned = 0;  // done: the steps recorded for the demo's task
    std::string text;     // done: the brain's last short reply; failed: why

    [[nodiscard]] static DemoState done(int64_t planned, std::string said) {
        return {Kind::done, planned, std::move(said)};
    }
    [[nodiscard]] static DemoState failed(std::string why) { return {Kind::failed, 0, std::move(why)}; }
    [[nodiscard]] static DemoState idle() { return {}; }
    [[nodiscard]] static DemoState running() { return {Kind::running, 0, {}}; }

    [[nodiscard]] bool is(Kind k) const { return kind == k; }
    friend bool operator==(const DemoState&, const DemoState&) = default;
};

}  // namespace taluvar
