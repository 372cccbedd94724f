#pragma once

#include <string>

namespace taluvar {

// The link to the brain as the user sees it.
struct ConnectionStatus {
    enum class Kind { unreachable, off, connecting, connected };

    Kind kind = Kind::off;
    std::string reason;  // why it is unreachable; empty in the other cases

    [[nodiscard]] static ConnectionStatus unreachable(std::string reason) {
        return {Kind::unreachable, std::move(reason)};
    }
    [[nodiscard]] static ConnectionStatus off() { return {Kind::off, {}}; }
    [[nodiscard]] static ConnectionStatus connecting() { return {Kind::connecting, {}}; }
    [[nodiscard]] static ConnectionStatus connected() { return {Kind::connected, {}}; }

    [[nodiscard]] bool is(Kind k) const { return kind == k; }
    friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
};

}  // namespace taluvar
