#pragma once

// Declarative JSON coding of wire records.
//
// A record lists its keys once:
//
//   struct SayEvent {
//       std::string text;
//       std::optional<std::string> voice;
//       static constexpr auto jsonFields() {
//           return std::tuple{codec::field("text", &SayEvent::text),
//                             codec::field("voice", &SayEvent::voice)};
//       }
//   };
//
// A std::optional member is an optional key (missing or null reads as absent,
// absent is left out when writing); any other member is required (present and
// not null, except a JSONValue member, which may hold null). `defaulted` marks a
// key that may be missing or null and then keeps the member's default.
// An enumeration with string values provides `enumStrings(E)` found by ADL,
// returning an array of {E, "text"} pairs. A record whose reading is lenient
// provides `JSONValue toJSON() const` and `static T fromJSON(const JSONValue&)`.

#include <array>
#include <cmath>
#include <concepts>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/wire/JSONValue.h"

namespace taluvar::codec {

enum class FieldMode { required, optional, defaulted };

template <class R, class M>
struct Field {
    std::string_view key;
    M R::*member;
    FieldMode mode;
};

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member) {
    return {key, member, isOptional<M> ? FieldMode::optional : FieldMode::required};
}

template <class R, class M>
constexpr Field<R, M> defaulted(std::string_view key, M R::*member) {
    return {key, member, FieldMode::defaulted};
}

template <class T>
concept Record = requires {
    T::jsonFields();
};

template <class T>
concept StringEnum = std::is_enum_v<T> && requires(T e) {
    enumStrings(e);
};

template <class T>
concept CustomJSON = requires(const T& t, const JSONValue& v) {
    { t.toJSON() } -> std::same_as<JSONValue>;
    { T::fromJSON(v) } -> std::same_as<T>;
};

// Where a value sits in the document, formatted only when an error is raised.
struct Path {
    const Path* parent = nullptr;
    std::string_view key;
    size_t index = 0;
    bool isIndex = false;

    [[nodiscard]] std::string text() const {
        std::string prefix = parent ? parent->text() : std::string();
        if (isIndex) return prefix + "[" + std::to_string(index) + "]";
        if (key.empty()) return prefix;
        return prefix.empty() ? std::string(key) : prefix + "." + std::string(key);
    }
};

// The value as it appears in an error message, cut short.
inline std::string describeValue(const JSONValue& value) {
    std::string text;
    try {
        text = value.write();
    } catch (const JSONError&) {
        text = "a number that is not finite";
    }
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

[[noreturn]] inline void fail(const Path* path, std::string_view expected, const JSONValue& got) {
    std::string where = path ? path->text() : std::string();
    throw JSONError((where.empty() ? std::string("value") : where) + ": expected " + std::string(expected) +
                    ", got " + describeValue(got));
}

template <StringEnum E>
[[nodiscard]] constexpr std::string_view toString(E value) {
    for (const auto& [e, text] : enumStrings(value))
        if (e == value) return text;
    return {};
}

template <StringEnum E>
[[nodiscard]] constexpr std::optional<E> fromString(std::string_view text) {
    for (const auto& [e, name] : enumStrings(E{}))
        if (name == text) return e;
    return std::nullopt;
}

// ---- writing ----

template <class T>
JSONValue write(const T& value);

inline JSONValue writeNumber(double value) {
    if (!std::isfinite(value))
        throw JSONError("invalid value: a number that is not finite cannot be written");
    return JSONValue(value);
}

template <class T>
JSONValue write(const T& value) {
    if constexpr (std::is_same_v<T, JSONValue>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return JSONValue(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return writeNumber(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return JSONValue(std::string_view(value));
    } else if constexpr (StringEnum<T>) {
        return JSONValue(toString(value));
    } else if constexpr (CustomJSON<T>) {
        return value.toJSON();
    } else if constexpr (isOptional<T>) {
        return value ? write(*value) : JSONValue();
    } else if constexpr (Record<T>) {
        JSONValue::Object object;
        std::apply(
            [&](const auto&... fields) {
                (
                    [&](const auto& f) {
                        const auto& member = value.*(f.member);
                        if constexpr (isOptional<std::remove_cvref_t<decltype(member)>>) {
                            if (!member) return;
                        }
                        object.insert_or_assign(std::string(f.key), write(member));
                    }(fields),
                    ...);
            },
            T::jsonFields());
        return JSONValue(std::move(object));
    } else if constexpr (requires { typename T::mapped_type; }) {
        JSONValue::Object object;
        for (const auto& [k, v] : value) object.insert_or_assign(std::string(k), write(v));
        return JSONValue(std::move(object));
    } else {
        JSONValue::Array array;
        array.reserve(value.size());
        for (const auto& element : value) array.push_back(write(element));
        return JSONValue(std::move(array));
    }
}

// ---- reading ----

// Reading a value as a record goes through its JSON text, so a value that
// cannot be written (a number that is not finite anywhere inside) cannot be
// read as a record either.
inline void requireWritable(const JSONValue& json) {
    if (const double* number = json.numberPtr()) {
        if (!std::isfinite(*number))
            throw JSONError("invalid value: a number that is not finite cannot be written");
    } else if (const JSONValue::Array* array = json.asArray()) {
        for (const auto& element : *array) requireWritable(element);
    } else if (const JSONValue::Object* object = json.asObject()) {
        for (const auto& [key, member] : *object) requireWritable(member);
    }
}

template <class T>
void read(const JSONValue& json, T& out, const Path* path);

template <class T>
void readInteger(const JSONValue& json, T& out, const Path* path) {
    const double* number = json.numberPtr();
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    // One past the largest value, exact as a power of two.
    constexpr double high = 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    if (!number || *number != std::trunc(*number) || *number < low || *number >= high) {
        std::string expected = "an integer in " + std::to_string(std::numeric_limits<T>::min()) + "..." +
                               std::to_string(std::numeric_limits<T>::max());
        fail(path, expected, json);
    }
    out = static_cast<T>(*number);
}

template <class T>
void read(const JSONValue& json, T& out, const Path* path) {
    if constexpr (std::is_same_v<T, JSONValue>) {
        out = json;
    } else if constexpr (std::is_same_v<T, bool>) {
        auto b = json.asBool();
        if (!b) fail(path, "a boolean", json);
        out = *b;
    } else if constexpr (std::is_integral_v<T>) {
        readInteger(json, out, path);
    } else if constexpr (std::is_floating_point_v<T>) {
        const double* number = json.numberPtr();
        if (!number) fail(path, "a number", json);
        out = static_cast<T>(*number);
    } else if constexpr (std::is_same_v<T, std::string>) {
        const std::string* s = json.stringPtr();
        if (!s) fail(path, "a string", json);
        out = *s;
    } else if constexpr (StringEnum<T>) {
        const std::string* s = json.stringPtr();
        std::optional<T> value = s ? fromString<T>(*s) : std::nullopt;
        if (!value) {
            std::string expected = "one of";
            for (const auto& [e, name] : enumStrings(T{})) expected += " \"" + std::string(name) + "\"";
            fail(path, expected, json);
        }
        out = *value;
    } else if constexpr (CustomJSON<T>) {
        out = T::fromJSON(json);
    } else if constexpr (isOptional<T>) {
        if (json.isNull()) {
            out.reset();
        } else {
            typename T::value_type inner{};
            read(json, inner, path);
            out = std::move(inner);
        }
    } else if constexpr (Record<T>) {
        const JSONValue::Object* object = json.asObject();
        if (!object) fail(path, "an object", json);
        std::apply(
            [&](const auto&... fields) {
                (
                    [&](const auto& f) {
                        auto& member = out.*(f.member);
                        using M = std::remove_cvref_t<decltype(member)>;
                        Path here{path, f.key};
                        auto it = object->find(f.key);
                        bool missing = it == object->end();
                        if (f.mode == FieldMode::required) {
                            // A JSONValue member may hold null; anything else must be present and not null.
                            if (missing) throw JSONError("missing key \"" + here.text() + "\"");
                            if (!std::is_same_v<M, JSONValue> && it->second.isNull())
                                fail(&here, "a value", it->second);
                        } else if (missing || it->second.isNull()) {
                            if (f.mode == FieldMode::optional) member = M{};
                            return;
                        }
                        read(it->second, member, &here);
                    }(fields),
                    ...);
            },
            T::jsonFields());
    } else if constexpr (requires { typename T::mapped_type; }) {
        const JSONValue::Object* object = json.asObject();
        if (!object) fail(path, "an object", json);
        out.clear();
        for (const auto& [key, value] : *object) {
            Path here{path, key};
            typename T::mapped_type element{};
            read(value, element, &here);
            out.emplace(key, std::move(element));
        }
    } else {
        const JSONValue::Array* array = json.asArray();
        if (!array) fail(path, "an array", json);
        out.clear();
        out.reserve(array->size());
        for (size_t i = 0; i < array->size(); ++i) {
            Path here{path, {}, i, true};
            typename T::value_type element{};
            read((*array)[i], element, &here);
            out.push_back(std::move(element));
        }
    }
}

}  // namespace taluvar::codec

namespace taluvar {

template <class T>
T JSONValue::decode() const {
    codec::requireWritable(*this);
    T out{};
    codec::read(*this, out, nullptr);
    return out;
}

template <class T>
JSONValue JSONValue::from(const T& record) {
    JSONValue json = codec::write(record);
    // Free-form members are not checked on the way in.
    codec::requireWritable(json);
    return json;
}

}  // namespace taluvar
