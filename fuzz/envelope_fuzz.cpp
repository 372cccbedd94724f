#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/wire/Envelope.h"

// Decoding outside text must either succeed or throw JSONError; what decodes
// must write and decode back to an equal envelope.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        taluvar::Envelope envelope = taluvar::Envelope::decode(text);
        taluvar::Envelope again = taluvar::Envelope::decode(envelope.encoded());
        if (!(again.type == envelope.type && again.id == envelope.id && again.session == envelope.session))
            __builtin_trap();
    } catch (const taluvar::JSONError&) {
    }
    return 0;
}
