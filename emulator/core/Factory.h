// Factory settings of each emulated device, and the default image files made from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/core/Family.h"
#include "emulator/core/Image.h"

namespace halvren::emu {

// preset 0 is what a new device holds; presets 0, 1, 2 are the three shipped default profiles.
Image FactoryImage(Family f, int preset);

// Macro bytes as the devices store them (used for the factory macros and by tests).
std::vector<std::uint8_t> BrisaMacroBytes(bool driver, bool stopStyle, int count,
                                          const std::vector<std::uint8_t>& events);
// UTF-16 text, each unit high byte first, zero-padded to `bytes`.
std::vector<std::uint8_t> NameBytes(const std::string& ascii, std::size_t bytes);

// The default files the program expects beside its executable, made from the factory settings.
struct DefaultFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<DefaultFile> DefaultFiles();

}  // namespace halvren::emu
