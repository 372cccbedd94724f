#include "core/wire/Envelope.h"

#include <array>
#include <cstdio>

#include "core/system/RandomUUID.h"

namespace taluvar {

std::string Envelope::newID() {
    const std::array<uint8_t, 16> bytes = randomUUID();
    char hex[33];
    for (size_t i = 0; i < bytes.size(); ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    return "evt_" + std::string(hex, 20);
}

std::string Envelope::encoded() const {
    return JSONValue::from(*this).write();
}

Envelope Envelope::decode(std::string_view text) {
    return JSONValue::parse(text).decode<Envelope>();
}

}  // namespace taluvar
