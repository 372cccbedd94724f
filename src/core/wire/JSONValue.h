#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/wire/JSONError.h"

namespace taluvar {

// A JSON tree held as a plain value. Every number is a 64-bit float; writing
// turns whole numbers below 10^15 into JSON integers and sorts object keys.
class JSONValue {
  public:
    enum class Kind { boolean, number, string, array, object, null };
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue, std::less<>>;
    using Member = std::pair<std::string, JSONValue>;

    // Deeper documents are refused when reading: they would overflow the stack
    // of anything that walks them recursively.
    static constexpr size_t maxDepth = 512;

    JSONValue() = default;
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : m_value(value) {}
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) JSONValue(T value)
        : m_value(static_cast<double>(value)) {}
    JSONValue(const char* value) : m_value(std::string(value)) {}
    JSONValue(std::string_view value) : m_value(std::string(value)) {}
    JSONValue(std::string value) : m_value(std::move(value)) {}
    JSONValue(Array value) : m_value(std::move(value)) {}
    JSONValue(Object value) : m_value(std::move(value)) {}

    // Key and value pairs; a later duplicate key replaces the earlier one.
    [[nodiscard]] static JSONValue object(std::initializer_list<Member> members = {});
    [[nodiscard]] static JSONValue object(std::vector<Member> members);
    [[nodiscard]] static JSONValue array(std::initializer_list<JSONValue> elements = {});

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(m_value.index()); }
    [[nodiscard]] bool isNull() const { return kind() == Kind::null; }

    // The member with that key of an object (a null member counts as present);
    // nullptr for a missing key or any other case.
    [[nodiscard]] const JSONValue* operator[](std::string_view key) const;

    [[nodiscard]] std::optional<std::string> asString() const;
    // A number, or the number a whole string spells in the C locale.
    [[nodiscard]] std::optional<double> asDouble() const;
    // asDouble() rounded half away from zero, when it fits a signed 64-bit integer.
    [[nodiscard]] std::optional<int64_t> asInt() const;
    [[nodiscard]] std::optional<bool> asBool() const;
    [[nodiscard]] const Array* asArray() const { return std::get_if<Array>(&m_value); }
    [[nodiscard]] const Object* asObject() const { return std::get_if<Object>(&m_value); }
    [[nodiscard]] Array* asArray() { return std::get_if<Array>(&m_value); }
    [[nodiscard]] Object* asObject() { return std::get_if<Object>(&m_value); }
    [[nodiscard]] const std::string* stringPtr() const { return std::get_if<std::string>(&m_value); }
    [[nodiscard]] const double* numberPtr() const { return std::get_if<double>(&m_value); }

    // Sets a member, turning a non-object into an empty object first.
    void set(std::string key, JSONValue value);

    // Compact JSON text: sorted keys, "/" unescaped, invalid UTF-8 as U+FFFD.
    // Throws JSONError for a number that is not finite.
    [[nodiscard]] std::string write() const;
    // Reads one JSON text; throws JSONError.
    [[nodiscard]] static JSONValue parse(std::string_view text);

    // Typed conversions through the record codec (core/Codec.h).
    template <class T>
    [[nodiscard]] T decode() const;
    template <class T>
    [[nodiscard]] static JSONValue from(const T& record);

    // Same case and equal contents; numbers by floating-point equality.
    friend bool operator==(const JSONValue&, const JSONValue&) = default;

  private:
    // Alternatives in the order of Kind.
    std::variant<bool, double, std::string, Array, Object, std::monostate> m_value{std::monostate{}};
};

}  // namespace taluvar
