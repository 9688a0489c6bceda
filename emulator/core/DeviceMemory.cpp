/*
 * Lays out and edits emulated device memory images: per-family and per-variant counts, key-table
 * offsets, the current profile and stage, and the two macro stores. Velk, Dorn and Quill pack
 * macros as records (a two-byte length, a fixed name, then the data) that run until the first
 * impossible length. An id there is a base plus the record's offset in the area, so deleting a
 * record moves the ids of the records after it. Brisa families address a macro by id at a fixed
 * offset and accept it only when its length header, 0xFC end mark and check byte agree.
 */
#include "emulator/core/DeviceMemory.h"

#include <algorithm>

#include "macro/BrisaChecksum.h"

namespace halvren::emu {

int ProfileCount(Family f, Variant v) {
    if (f == Family::Velk && v == Variant::Strip) return 2;
    return Info(f).profiles;
}

int RecoilCount(Family f, Variant v) {
    if (f == Family::Velk && v == Variant::Strip) return 7;
    return Info(f).recoilPresets;
}

std::size_t KeyEntryAt(Family f, int table, int button) {
    if (Info(f).kind == Kind::BrisaMouse) {
        // Brisa entries are 3 bytes and Velk, Dorn and Quill entries 4, laid out table by table.
        // For example, Brisa table 1, button 2 is at kKeyTables + (kButtons + 2) * 3.
        return brisa::kKeyTables + (static_cast<std::size_t>(table) * brisa::kButtons + button) * 3;
    }
    return vdq::kKeyTables + (static_cast<std::size_t>(table) * vdq::kButtons + button) * 4;
}

void ProfileAndStage(Family f, const Image& im, int& profile, int& stage) {
    switch (Info(f).kind) {
        case Kind::VdqMouse:
            profile = im[vdq::kProfile];
            stage = im[vdq::kCpiGear];
            return;
        case Kind::BrisaMouse:
            profile = im[brisa::kKeyMode];
            stage = im[brisa::kCpiCurrent];
            return;
        case Kind::Keyboard:
            profile = im[tarn::kProfile];
            // The keyboard has no stages, so the stage is always 0.
            stage = 0;
            return;
    }
}

// ---- Velk, Dorn, Quill ----------------------------------------------------------------------

namespace {

// The record header is a two-byte length followed by the name.
constexpr std::size_t kVdqHeader = 2 + vdq::kMacroName;

// End of the used part of the area (where the next record would go).
std::size_t VdqUsedEnd(Family f, const Image& im) {
    std::size_t at = vdq::kMacros;
    while (at + kVdqHeader <= vdq::kMacrosEnd) {
        std::size_t len = Get16(im, at);
        // A zero length, a length above macroDataMax or a record running past the area end each
        // end the walk, so leftover bytes never read as records.
        if (len == 0 || len > Info(f).macroDataMax || at + kVdqHeader + len > vdq::kMacrosEnd) break;
        at += kVdqHeader + len;
    }
    return at;
}

}  // namespace

std::vector<StoredMacro> VdqMacros(Family f, const Image& im) {
    std::vector<StoredMacro> out;
    std::size_t at = vdq::kMacros;
    const std::size_t end = VdqUsedEnd(f, im);
    while (at < end) {
        std::size_t len = Get16(im, at);
        StoredMacro m;
        m.offset = at;
        // The id depends on where the record sits, not on its slot.
        m.id = static_cast<int>(vdq::kMacroIdBase + (at - vdq::kMacros));
        m.name.assign(im.begin() + at + 2, im.begin() + at + kVdqHeader);
        m.data.assign(im.begin() + at + kVdqHeader, im.begin() + at + kVdqHeader + len);
        out.push_back(std::move(m));
        at += kVdqHeader + len;
    }
    return out;
}

int VdqMacroId(Family f, const Image& im, int slot) {
    auto all = VdqMacros(f, im);
    if (slot < 0 || slot >= static_cast<int>(all.size())) return -1;
    return all[slot].id;
}

bool VdqAppendMacro(Family f, Image& im, const Bytes& name16, const Bytes& data) {
    // The name must be exactly the stored name size, and the data must be non-empty and within
    // macroDataMax.
    if (data.empty() || data.size() > Info(f).macroDataMax || name16.size() != vdq::kMacroName) return false;
    const std::size_t at = VdqUsedEnd(f, im);
    if (at + kVdqHeader + data.size() > vdq::kMacrosEnd) return false;
    Put16(im, at, static_cast<unsigned>(data.size()));
    std::copy(name16.begin(), name16.end(), im.begin() + at + 2);
    std::copy(data.begin(), data.end(), im.begin() + at + kVdqHeader);
    // The record after the last one must read as the end of the list.
    const std::size_t next = at + kVdqHeader + data.size();
    // Zeroing the next length word makes VdqUsedEnd stop after the new record. When fewer than 2
    // bytes remain, the walk's own bound already stops there.
    if (next + 2 <= vdq::kMacrosEnd) Put16(im, next, 0);
    return true;
}

bool VdqDeleteMacro(Family f, Image& im, int slot) {
    auto all = VdqMacros(f, im);
    if (slot < 0 || slot >= static_cast<int>(all.size())) return false;
    const std::size_t from = all[slot].offset;
    const std::size_t size = kVdqHeader + all[slot].data.size();
    const std::size_t used = VdqUsedEnd(f, im);
    // Later records slide down over the deleted one, and everything from the new used end to the
    // area end is zeroed. For example, with records of sizes 10 and 8, deleting the first copies
    // bytes 10..18 to 0..8 and zeroes from 8.
    std::copy(im.begin() + from + size, im.begin() + used, im.begin() + from);
    std::fill(im.begin() + (used - size), im.begin() + vdq::kMacrosEnd, 0);
    return true;
}

bool VdqLengthFits(Family f, const Image& im, int slot, int newLength) {
    auto all = VdqMacros(f, im);
    if (slot < 0 || slot >= static_cast<int>(all.size())) return false;
    if (newLength <= 0 || static_cast<std::size_t>(newLength) > Info(f).macroDataMax) return false;
    const std::size_t used = VdqUsedEnd(f, im) - vdq::kMacros;
    // The bytes used, minus the old data length, plus the new one, must fit the area.
    return used - all[slot].data.size() + static_cast<std::size_t>(newLength) <= vdq::kMacrosEnd - vdq::kMacros;
}

// Looks the macro up by id rather than slot and rewrites only its name, so the record's length and
// position stay the same.
bool VdqRenameMacro(Family f, Image& im, int id, const Bytes& name16) {
    if (name16.size() != vdq::kMacroName) return false;
    for (const StoredMacro& m : VdqMacros(f, im)) {
        if (m.id == id) {
            std::copy(name16.begin(), name16.end(), im.begin() + m.offset + 2);
            return true;
        }
    }
    return false;
}

// ---- Brisa, Brisa_Driver ------------------------------------------------------------------

std::size_t BrisaMacroLength(Family f, const std::uint8_t* data, std::size_t available) {
    if (f == Family::Brisa_Driver) {
        if (available < 3) return 0;
        // Brisa_Driver: a 16-bit high-byte-first length in bytes 1–2 plus 3 header bytes. Brisa:
        // byte 1 plus 2, so data[1] = 6 gives 8. A header that does not fit gives 0.
        return (static_cast<std::size_t>(data[1]) << 8 | data[2]) + 3;
    }
    if (available < 2) return 0;
    return static_cast<std::size_t>(data[1]) + 2;
}

bool BrisaMacroIntact(Family f, const std::uint8_t* data, std::size_t length) {
    const std::size_t minimum = f == Family::Brisa_Driver ? 5 : 4;  // header, end mark, check byte
    if (length < minimum || length > Info(f).macroDataMax) return false;
    if (data[length - 2] != 0xFC) return false;
    // The check byte covers indices 1 through length−2, which includes the end mark. For length 8
    // it covers indices 1..6, with 0xFC at 6 and the check byte at 7.
    return data[length - 1] == BrisaChecksum(data + 1, length - 2);
}

bool BrisaWriteMacro(Family f, Image& im, int id, const Bytes& name32, const Bytes& data) {
    if (name32.size() != brisa::kMacroName) return false;
    if (id < static_cast<int>(brisa::kMacros + brisa::kMacroIdOffset)) return false;
    // The id minus kMacroIdOffset is the image offset of the macro's name, and the data follows
    // the name.
    const std::size_t base = static_cast<std::size_t>(id) - brisa::kMacroIdOffset;
    const std::size_t length = BrisaMacroLength(f, data.data(), data.size());
    // The data may carry bytes beyond its header's length; only the first length bytes are stored.
    if (length == 0 || length > data.size() || !BrisaMacroIntact(f, data.data(), length)) return false;
    if (base + brisa::kMacroName + length > brisa::MacrosEnd(f)) return false;
    std::copy(name32.begin(), name32.end(), im.begin() + base);
    std::copy(data.begin(), data.begin() + length, im.begin() + base + brisa::kMacroName);
    return true;
}

std::optional<StoredMacro> BrisaMacroAt(Family f, const Image& im, int id) {
    if (id < static_cast<int>(brisa::kMacros + brisa::kMacroIdOffset)) return std::nullopt;
    const std::size_t base = static_cast<std::size_t>(id) - brisa::kMacroIdOffset;
    const std::size_t end = brisa::MacrosEnd(f);
    // At least one data byte must lie after the name, before the area end.
    if (base + brisa::kMacroName >= end) return std::nullopt;
    const std::uint8_t* data = im.data() + base + brisa::kMacroName;
    const std::size_t available = end - base - brisa::kMacroName;
    const std::size_t length = BrisaMacroLength(f, data, available);
    if (length == 0 || length > available || !BrisaMacroIntact(f, data, length)) return std::nullopt;
    StoredMacro m;
    m.id = id;
    m.offset = base;
    m.name.assign(im.begin() + base, im.begin() + base + brisa::kMacroName);
    m.data.assign(data, data + length);
    return m;
}

std::vector<StoredMacro> BrisaMacros(Family f, const Image& im) {
    std::vector<StoredMacro> out;
    int id = static_cast<int>(brisa::kMacros + brisa::kMacroIdOffset);
    while (auto m = BrisaMacroAt(f, im, id)) {
        // A blank first name unit ends the list even when intact data follows.
        if (m->name[0] == 0 && m->name[1] == 0) break;
        // The next macro starts right after this one's name and data.
        id += static_cast<int>(brisa::kMacroName + m->data.size());
        out.push_back(std::move(*m));
    }
    return out;
}

}  // namespace halvren::emu
