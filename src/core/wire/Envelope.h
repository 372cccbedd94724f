#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/wire/Codec.h"
#include "core/wire/JSONValue.h"

namespace taluvar {

// One JSON text message between client and brain.
struct Envelope {
    std::string type;
    std::string id;
    std::optional<std::string> session;
    double ts = 0;
    JSONValue data;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("type", &Envelope::type), codec::field("id", &Envelope::id),
                          codec::field("session", &Envelope::session), codec::field("ts", &Envelope::ts),
                          codec::field("data", &Envelope::data)};
    }

    // "evt_" and 20 lower-case hexadecimal digits of a fresh random UUID.
    [[nodiscard]] static std::string newID();

    // Compact JSON with sorted keys; throws JSONError for a non-finite number.
    [[nodiscard]] std::string encoded() const;
    // Throws JSONError when the text is not a valid envelope.
    [[nodiscard]] static Envelope decode(std::string_view text);

    // The payload read as a record; throws JSONError when it does not fit.
    template <class T>
    [[nodiscard]] T payload() const {
        return data.decode<T>();
    }

    friend bool operator==(const Envelope&, const Envelope&) = default;
};

}  // namespace taluvar
