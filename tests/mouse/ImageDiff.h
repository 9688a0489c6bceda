// The bytes of a device image that differ between two reads, leaving out the header (its check sum
// changes with every write).
#pragma once

#include <cstddef>
#include <set>

#include "emulator/core/Image.h"

namespace mousetest {

inline std::set<std::size_t> ChangedBytes(const halvren::emu::Image& before, const halvren::emu::Image& after) {
  std::set<std::size_t> changed;
  for (std::size_t i = halvren::emu::hdr::kEnd; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i]) changed.insert(i);
  }
  return changed;
}

}  // namespace mousetest
