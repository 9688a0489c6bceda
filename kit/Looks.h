// How the kit draws a disabled control that its layout gives no disabled look of its own.
#pragma once

#include <cstdint>

#include "kit/Types.h"

namespace kit {

// Opacity (of 255) of the pictures of a disabled control that has no disabled picture.
constexpr std::uint8_t kDisabledFade = 96;

// A colour as a disabled control shows it: the same colour at 40 % of its opacity, so that it sinks into
// whatever lies behind it (dark or light).
constexpr Color DimColor(Color c) {
  std::uint32_t a = (c >> 24) * 2 / 5;
  return (a << 24) | (c & 0x00FFFFFFu);
}

}  // namespace kit
