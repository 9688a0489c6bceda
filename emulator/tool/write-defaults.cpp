// Writes the default image files that ship beside the executable, from the emulated devices'
// factory settings: norvela-emu-defaults <folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "emulator/core/Factory.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: norvela-emu-defaults <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const halvren::emu::DefaultFile& file : halvren::emu::DefaultFiles()) {
        const std::string path = dir + "/" + file.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "norvela-emu-defaults: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
