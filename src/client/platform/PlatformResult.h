#pragma once

#include <string>
#include <utility>
#include <variant>

namespace taluvar {

// Why a platform call could not be answered, in one sentence for logs and users.
struct PlatformError {
    std::string message;
    friend bool operator==(const PlatformError&, const PlatformError&) = default;
};

// A value or the reason there is none. Platform calls report failures this way
// and never throw.
template <class T>
class [[nodiscard]] PlatformResult {
  public:
    PlatformResult(T value) : m_state(std::move(value)) {}  // NOLINT: implicit by design
    PlatformResult(PlatformError error) : m_state(std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Only valid when ok().
    [[nodiscard]] const T& value() const& { return std::get<0>(m_state); }
    [[nodiscard]] T& value() & { return std::get<0>(m_state); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(m_state)); }
    [[nodiscard]] T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    // Only valid when !ok().
    [[nodiscard]] const PlatformError& error() const { return std::get<1>(m_state); }

  private:
    std::variant<T, PlatformError> m_state;
};

template <>
class [[nodiscard]] PlatformResult<void> {
  public:
    PlatformResult() = default;
    PlatformResult(PlatformError error) : m_error(std::move(error)), m_failed(true) {}

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const PlatformError& error() const { return m_error; }

  private:
    PlatformError m_error;
    bool m_failed = false;
};

using PlatformStatus = PlatformResult<void>;

}  // namespace taluvar
