#include "core/wire/Envelope.h"

#include "core/system/RandomUUID.h"

namespace taluvar {

std::string Envelope::newID() {
    return "evt_" + uuidDigits(randomUUID()).substr(0, 20);
}

std::string Envelope::encoded() const {
    return JSONValue::from(*this).write();
}

Envelope Envelope::decode(std::string_view text) {
    return JSONValue::parse(text).decode<Envelope>();
}

}  // namespace taluvar
