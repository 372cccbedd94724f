#pragma once

#include <cstdint>
#include <functional>

namespace taluvar {

// Where an input event goes: one process, or the whole system's input stream.
struct PostTarget {
    enum class Kind { process, system };
    Kind kind = Kind::system;
    int32_t pid = 0;  // meaningful for process targets only

    [[nodiscard]] static PostTarget system() { return {Kind::system, 0}; }
    [[nodiscard]] static PostTarget process(int32_t pid) { return {Kind::process, pid}; }
    [[nodiscard]] bool isSystem() const { return kind == Kind::system; }

    friend bool operator==(const PostTarget& a, const PostTarget& b) {
        return a.kind == b.kind && (a.kind == Kind::system || a.pid == b.pid);
    }
};

}  // namespace taluvar

template <>
struct std::hash<taluvar::PostTarget> {
    size_t operator()(const taluvar::PostTarget& t) const noexcept {
        return t.isSystem() ? size_t{0x5157} : std::hash<int32_t>{}(t.pid) ^ size_t { 0x9e3779b9 };
    }
};
