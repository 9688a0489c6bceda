// Small helpers shared by the key test suites: a code printed in hex for a failure message, and a
// button assignment built from its four bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "keys/KeyCodes.h"

namespace halvren::keys::testing {

inline std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

inline ButtonAssignment A(std::uint8_t t, std::uint8_t p1 = 0, std::uint8_t p2 = 0, std::uint8_t p3 = 0) {
    ButtonAssignment a;
    a.type = t;
    a.param1 = p1;
    a.param2 = p2;
    a.param3 = p3;
    return a;
}

}  // namespace halvren::keys::testing
