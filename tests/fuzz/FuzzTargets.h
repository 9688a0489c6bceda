// The fuzz targets of the program's readers, beside the macro target (tests/macro/fuzz). Each takes
// any bytes and must neither crash, hang nor allocate without bound; a failed check aborts.
//
// The tests replay every target's corpus (corpus/<target>/) through FuzzReplayTest.cpp; the script
// scripts/fuzz.sh builds one target into a libFuzzer binary (FuzzMain.cpp) and fuzzes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace halvren::fuzz {

// Layouts, language files and menus: the kit's XML adapter, the text table, the layout builder.
int Xml(const std::uint8_t* data, std::size_t size);
// Configuration images of each family (first byte: the family) as the emulated devices decode them,
// the keyboard's default image, the Brisa_Driver host bytes.
int Images(const std::uint8_t* data, std::size_t size);
// Keyboard blocks as the keyboard hands them out: two profile blocks, two LED blocks, macro slots.
int KeyboardBlocks(const std::uint8_t* data, std::size_t size);
// Every file the program reads, read from a real file of these bytes: images of each family, the
// Brisa_Driver side file, language and layout files, macro library and group files, the emulated
// devices' state and fault files.
int Files(const std::uint8_t* data, std::size_t size);

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

struct Target {
  const char* name;  // the folder of its corpus below tests/fuzz/corpus
  int (*run)(const std::uint8_t*, std::size_t);
};

inline constexpr Target kTargets[] = {
    {"xml", &Xml},
    {"images", &Images},
    {"keyboard", &KeyboardBlocks},
    {"files", &Files},
};

}  // namespace halvren::fuzz
