// Reading and changing settings inside a configuration image. Pure functions over bytes: the
// device libraries, the control tool and the default-file generator share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "emulator/core/Family.h"
#include "emulator/core/Image.h"

namespace halvren::emu {

using Bytes = std::vector<std::uint8_t>;

// Tables that depend on the hardware (Velk's strip variant has two profiles and seven recoil records).
int ProfileCount(Family f, Variant v);
int RecoilCount(Family f, Variant v);

// The device's current profile (from 0) and DPI stage as its family reports them
// (Velk, Dorn, Quill from 1; Brisa from 0).
void ProfileAndStage(Family f, const Image& im, int& profile, int& stage);

// Offset of a button assignment; table and button from 0, both within range.
std::size_t KeyEntryAt(Family f, int table, int button);

// Velk, Dorn and Quill macro storage: records packed from vdq::kMacros, each a 16-bit data length,
// a 16-byte name (UTF-16, high byte first) and the data. A macro's id is kMacroIdBase plus the
// offset of its record in the area, so removing a macro gives the later ones new ids.
struct StoredMacro {
    int id = -1;
    std::size_t offset = 0;  // of the record (Velk family) or of the name (Brisa families)
    Bytes name;
    Bytes data;
};
std::vector<StoredMacro> VdqMacros(Family f, const Image& im);
int VdqMacroId(Family f, const Image& im, int slot);  // -1 when there is no such slot
bool VdqAppendMacro(Family f, Image& im, const Bytes& name16, const Bytes& data);
bool VdqDeleteMacro(Family f, Image& im, int slot);
bool VdqLengthFits(Family f, const Image& im, int slot, int newLength);
bool VdqRenameMacro(Family f, Image& im, int id, const Bytes& name16);

// Brisa macro storage: a record is a 32-byte name followed by the macro bytes; the id of a macro
// is the address of its length byte (record address + 0x21), so the first one is 0x121 and each
// further one follows the previous record.
std::size_t BrisaMacroLength(Family f, const std::uint8_t* data, std::size_t available);
bool BrisaMacroIntact(Family f, const std::uint8_t* data, std::size_t length);
// Writes at the address named by id. False when the id lies outside the area, the data does not
// fit or its check byte is wrong; nothing is written then.
bool BrisaWriteMacro(Family f, Image& im, int id, const Bytes& name32, const Bytes& data);
std::optional<StoredMacro> BrisaMacroAt(Family f, const Image& im, int id);
// The chain of macros from the first address, as far as it holds intact records.
std::vector<StoredMacro> BrisaMacros(Family f, const Image& im);

}  // namespace halvren::emu
