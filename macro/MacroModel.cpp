/*
 * Keeps one library per family for the whole process. The array is built on the first call as a
 * function-local static and searched by family.
 */
#include "macro/MacroModel.h"

namespace halvren::macro {

MacroLibrary& ProcessMacroLibrary(MacroFamily family) {
    static MacroLibrary libraries[] = {
        MacroLibrary(MacroFamily::Tarn),  MacroLibrary(MacroFamily::Brisa), MacroLibrary(MacroFamily::Brisa_Driver),
        MacroLibrary(MacroFamily::Velk),  MacroLibrary(MacroFamily::Dorn),  MacroLibrary(MacroFamily::Quill),
    };
    for (MacroLibrary& lib : libraries) {
        if (lib.family == family) return lib;
    }
    return libraries[3];
}

}  // namespace halvren::macro
