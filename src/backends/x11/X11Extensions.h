#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

namespace taluvar {

// The X extensions the backends use, as the server offers them to one
// connection. The version requests are also the handshake XInput, XFixes,
// XTest and XKB want before their other requests, so a probed connection may
// use whatever is present.
struct X11Extensions {
    struct Version {
        uint32_t major = 0;
        uint32_t minor = 0;
        friend bool operator==(const Version&, const Version&) = default;
    };

    std::optional<Version> xtest;   // asked for 2.2
    std::optional<Version> xinput;  // asked for 2.2
    uint8_t xinputOpcode = 0;       // XInput's major opcode, for its generic events
    std::optional<Version> xfixes;  // asked for 5.0
    std::optional<Version> shm;
    bool shape = false;
    bool randr = false;
    bool resource = false;  // X-Resource
    bool xkb = false;       // XKB 1.0 is in use on the connection

    // XInput 2 or later: the input tap's and the hot keys' raw events.
    [[nodiscard]] bool hasXInput2() const { return xinput && xinput->major >= 2; }

    // Asks the server in two round trips, however many extensions there are.
    [[nodiscard]] static X11Extensions probe(xcb_connection_t* c);

    // "XTest 2.2, XInput 2.2, …, no Shape" for a diagnostic line.
    [[nodiscard]] std::string describe() const;
};

}  // namespace taluvar
