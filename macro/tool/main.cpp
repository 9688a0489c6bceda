// HalvrenMacroTool: shows and converts macro library files (see macro/README.md).
#include <iostream>
#include <string>
#include <vector>

#include "macro/MacroText.h"
#include "macro/tool/MacroTool.h"

#ifdef _WIN32
// On Windows the arguments arrive already wide and are copied as they are, minus the program name.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    return halvren::macro::RunMacroTool(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    std::vector<std::wstring> args;
    // On other systems each argument is taken as UTF-8 and widened before the same call.
    for (int i = 1; i < argc; ++i) args.push_back(halvren::macro::Utf8ToWide(argv[i]));
    return halvren::macro::RunMacroTool(args, std::cout, std::cerr);
}
#endif
