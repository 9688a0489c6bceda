// Checksum of a Brisa / Brisa_Driver macro.
//
// The last byte of a Brisa macro is the sum of the bytes from the length field through the end
// mark 0xFC, modulo 256, combined by exclusive-or with kBrisaChecksumMask. The program's encoder
// and the emulated Brisa devices both include this header, so the two always agree.
//
//   Brisa:        data[0] stop style, data[1] length L, ..., data[L] = 0xFC, data[L+1] checksum
//                 checksum = BrisaChecksum(data + 1, L)
//   Brisa_Driver: data[0] stop style, data[1..2] length L (big-endian), ..., data[L+1] = 0xFC,
//                 data[L+2] checksum = BrisaChecksum(data + 1, L + 1)
//
// Header only; depends on nothing but <cstdint>/<cstddef>.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halvren {

// One byte, shared by Brisa and Brisa_Driver.
inline constexpr std::uint8_t kBrisaChecksumMask = 0xA5;

// (sum of data[0] .. data[n-1]) mod 256, exclusive-or kBrisaChecksumMask.
// Pass the address of the length field and the number of bytes up to and including the end mark.
constexpr std::uint8_t BrisaChecksum(const std::uint8_t* data, std::size_t n) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
    return static_cast<std::uint8_t>(sum ^ kBrisaChecksumMask);
}

}  // namespace halvren
