#include "core/wire/JSONValue.h"

#include <locale.h>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "core/text/Unicode.h"

namespace taluvar {

namespace {

// strtod in the C locale whatever the process locale is.
double strtodC(const char* text, char** end) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, end, cLocale);
}

bool isJSONWhitespaceStart(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<double> numberFromString(const std::string& text) {
    if (text.empty() || isJSONWhitespaceStart(text.front())) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double value = strtodC(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return std::nullopt;
    return value;
}

void writeString(std::string& out, std::string_view raw) {
    std::string sanitized;
    if (!unicode::isValidUtf8(raw)) {
        sanitized = unicode::sanitizeUtf8(raw);
        raw = sanitized;
    }
    out.push_back('"');
    for (char ch : raw) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

void writeNumber(std::string& out, double x) {
    if (std::isfinite(x) && x == std::round(x) && std::fabs(x) < 1e15) {
        out += std::to_string(static_cast<int64_t>(x));
        return;
    }
    if (!std::isfinite(x)) throw JSONError("invalid value: a number that is not finite cannot be written");
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
    out.append(buf, end);
}

void writeValue(std::string& out, const JSONValue& value) {
    switch (value.kind()) {
        case JSONValue::Kind::boolean:
            out += *value.asBool() ? "true" : "false";
            break;
        case JSONValue::Kind::number:
            writeNumber(out, *value.numberPtr());
            break;
        case JSONValue::Kind::string:
            writeString(out, *value.stringPtr());
            break;
        case JSONValue::Kind::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& element : *value.asArray()) {
                if (!first) out.push_back(',');
                first = false;
                writeValue(out, element);
            }
            out.push_back(']');
            break;
        }
        case JSONValue::Kind::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : *value.asObject()) {
                if (!first) out.push_back(',');
                first = false;
                writeString(out, key);
                out.push_back(':');
                writeValue(out, member);
            }
            out.push_back('}');
            break;
        }
        case JSONValue::Kind::null:
            out += "null";
            break;
    }
}

// Builds a JSONValue straight from the tokenizer's events, refusing documents
// nested deeper than JSONValue::maxDepth.
class Builder {
  public:
    using json = nlohmann::json;

    bool null() { return put(JSONValue()); }
    bool boolean(bool value) { return put(JSONValue(value)); }
    bool number_integer(json::number_integer_t value) { return put(JSONValue(static_cast<double>(value))); }
    bool number_unsigned(json::number_unsigned_t value) { return put(JSONValue(static_cast<double>(value))); }
    bool number_float(json::number_float_t value, const std::string&) { return put(JSONValue(value)); }
    bool string(std::string& value) { return put(JSONValue(std::move(value))); }
    bool binary(json::binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(JSONValue::object()); }
    bool key(std::string& key) {
        m_stack.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JSONValue::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        return fail(ex.what());
    }

    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] JSONValue take() { return std::move(m_root); }

  private:
    struct Frame {
        JSONValue value;
        std::string key;
    };

    bool fail(std::string message) {
        if (m_error.empty()) m_error = std::move(message);
        return false;
    }
    bool open(JSONValue container) {
        if (m_stack.size() >= JSONValue::maxDepth) return fail("nesting deeper than 512 levels");
        m_stack.push_back(Frame{std::move(container), {}});
        return true;
    }
    bool close() {
        JSONValue done = std::move(m_stack.back().value);
        m_stack.pop_back();
        return put(std::move(done));
    }
    bool put(JSONValue value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return true;
        }
        Frame& top = m_stack.back();
        if (auto* array = top.value.asArray()) {
            array->push_back(std::move(value));
        } else {
            top.value.asObject()->insert_or_assign(std::move(top.key), std::move(value));
            top.key.clear();
        }
        return true;
    }

    std::vector<Frame> m_stack;
    JSONValue m_root;
    std::string m_error;
};

}  // namespace

JSONValue JSONValue::object(std::initializer_list<Member> members) {
    return object(std::vector<Member>(members));
}

JSONValue JSONValue::object(std::vector<Member> members) {
    Object map;
    for (auto& [key, value] : members) map.insert_or_assign(std::move(key), std::move(value));
    return JSONValue(std::move(map));
}

JSONValue JSONValue::array(std::initializer_list<JSONValue> elements) {
    return JSONValue(Array(elements));
}

const JSONValue* JSONValue::operator[](std::string_view key) const {
    const auto* map = asObject();
    if (!map) return nullptr;
    auto it = map->find(key);
    return it == map->end() ? nullptr : &it->second;
}

std::optional<std::string> JSONValue::asString() const {
    if (const auto* s = stringPtr()) return *s;
    return std::nullopt;
}

std::optional<double> JSONValue::asDouble() const {
    if (const auto* n = numberPtr()) return *n;
    if (const auto* s = stringPtr()) return numberFromString(*s);
    return std::nullopt;
}

std::optional<int64_t> JSONValue::asInt() const {
    auto value = asDouble();
    if (!value) return std::nullopt;
    double rounded = std::round(*value);
    // 2^63 is exactly representable; the valid range is [-2^63, 2^63).
    if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<int64_t>(rounded);
}

std::optional<bool> JSONValue::asBool() const {
    if (const auto* b = std::get_if<bool>(&m_value)) return *b;
    return std::nullopt;
}

void JSONValue::set(std::string key, JSONValue value) {
    if (!asObject()) m_value = Object{};
    asObject()->insert_or_assign(std::move(key), std::move(value));
}

std::string JSONValue::write() const {
    std::string out;
    writeValue(out, *this);
    return out;
}

JSONValue JSONValue::parse(std::string_view text) {
    // The parser takes a NUL byte for the end of the input and would accept
    // what stands before it; JSON never holds one raw, not even in a string.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw JSONError("a raw NUL byte at offset " + std::to_string(nul) + " (JSON text never holds one)");
    Builder builder;
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) throw JSONError(builder.error().empty() ? "not JSON" : builder.error());
    return builder.take();
}

}  // namespace taluvar
