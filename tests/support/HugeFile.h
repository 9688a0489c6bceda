// The length of a sparse test file longer than anything the program reads. 4 TiB where the file
// system takes it (no block is written); Wine's host refuses that length, so there 64 MiB, still
// above every reader's cap (images, side file, whole files of 1 MiB, skin files of 16 MB).
#pragma once

#include <cstdint>

namespace halvren::testsupport {
#ifdef _WIN32
inline constexpr std::uintmax_t kHugeFileBytes = std::uintmax_t{64} << 20;
#else
inline constexpr std::uintmax_t kHugeFileBytes = std::uintmax_t{1} << 42;
#endif
}  // namespace halvren::testsupport
