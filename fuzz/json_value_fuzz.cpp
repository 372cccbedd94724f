#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/wire/JSONValue.h"

// Parsing must never crash; a parsed value writes to a text that parses to the
// same text again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        taluvar::JSONValue value = taluvar::JSONValue::parse(text);
        std::string written = value.write();
        if (taluvar::JSONValue::parse(written).write() != written) __builtin_trap();
        (void)value.asInt();
        (void)value.asDouble();
    } catch (const taluvar::JSONError&) {
    }
    return 0;
}
