/*
 * Converts raw macro bytes of several device families to editable rows of type, value and display
 * markup, and back. Families fall into three byte schemes through SchemeOf: Brisa, Tarn, and Velk
 * for every other family. DecodeMacro and DecodeMacroRows send the bytes to a per-scheme decoder,
 * which walks events, records any loop header and builds rows through MakeRowIn. EncodeMacro sends
 * rows to a per-scheme encoder that writes the loop header, the events and the end mark.
 * EncodedSizeFits estimates the encoded size without encoding, and CutLength trims raw records at
 * their end.
 */
#include "macro/MacroCodec.h"

#include <algorithm>

#include "keys/KeyCodes.h"
#include "macro/BrisaChecksum.h"

namespace halvren::macro {

namespace {

enum class Scheme { Velk, Brisa, Tarn };

// Families not named here, including any added later to MacroFamily, use the Velk layout.
Scheme SchemeOf(MacroFamily family) {
    switch (family) {
        case MacroFamily::Brisa:
        case MacroFamily::Brisa_Driver: return Scheme::Brisa;
        case MacroFamily::Tarn: return Scheme::Tarn;
        default: return Scheme::Velk;
    }
}

// Bytes of the length field of the Brisa families.
std::size_t BrisaLengthBytes(MacroFamily family) { return family == MacroFamily::Brisa_Driver ? 2 : 1; }

// Keeps the low byte and reads it as two's complement: 0xFF gives -1, and 0x180 gives -128.
int Signed8(int byte) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(byte & 0xFF)); }

// Event types 0x01 and 0x02, with or without bit 0x80. Each is two bytes: the type and one value
// byte.
bool IsKeyOrModifierType(int type) { return type == 0x01 || type == 0x02 || type == 0x81 || type == 0x82; }

// Only single bits have names. A combined value such as 0x03 yields empty text.
std::wstring ModifierName(int bits) {
    switch (bits) {
        case 0x01: return L"Control";
        case 0x02: return L"Shift";
        case 0x04: return L"Alt";
        case 0x08: return L"LWin";
        case 0x80: return L"RWin";
        default: return L"";
    }
}

// What rows need besides type and value: the language, and the key layout it selects (looked up
// once per macro rather than once per row).
struct RowContext {
    const keys::TextLookup& texts;
    // Looked up once in the constructor, so every row of one decode shares the layout.
    keys::KeyLayout layout;
    bool withText = true;  // false: rows get type and value only
    explicit RowContext(const keys::TextLookup& t, bool text = true)
        : texts(t), layout(keys::CurrentKeyLayout(t)), withText(text) {}
};

// Only the low byte of the value selects the key.
std::wstring KeyName(int usage, const RowContext& context) {
    return keys::UsageName(static_cast<keys::KeyUsage>(usage & 0xFF), context.layout);
}

// Declared here because its definition follows the public MakeRow, in the second anonymous
// namespace.
MacroRow MakeRowIn(MacroFamily family, int type, int value, const RowContext& context);

// Bit 0x80 marks a press, so 0x81 and 0xA1 get the press icon, and 0x01 and 0x21 the release icon.
int PressOrReleaseIcon(int type) { return (type & 0x80) ? kIconPress : kIconRelease; }

std::wstring DelayText(int ms) { return std::to_wstring(ms) + L" ms"; }

// Keeps only the low byte: 0x1234 is written as 0x34, and -1 as 0xFF.
void Push(std::vector<std::uint8_t>& out, int byte) { out.push_back(static_cast<std::uint8_t>(byte & 0xFF)); }

// ---- Velk, Dorn, Quill ----

// Loop byte after 0xFD -> loop setting.
MacroLoop VelkLoopFromByte(MacroFamily family, int n) {
    // For Quill, three byte values select stop modes and the rest are counts. For other families,
    // 0 means loop all.
    if (family == MacroFamily::Quill) {
        switch (n) {
            case 0x00: return {kQuillLoopContinue, 1};
            case 0x7F: return {kQuillLoopStopAnyKey, 1};
            case 0x80: return {kQuillLoopStop, 1};
            default: return {kLoopCount, n};
        }
    }
    return n == 0 ? MacroLoop{kLoopAll, 1} : MacroLoop{kLoopCount, n};
}

// Loop setting -> loop byte after 0xFD, or -1 for no header.
int VelkLoopByte(MacroFamily family, const MacroLoop& loop) {
    // Counts are clamped to 1..MaxLoopCount: a count of 0 becomes 1, and 300 becomes 254. Quill
    // counts stop at 126, so they never produce 0x7F or 0x80.
    if (loop.mode == kLoopCount) return std::clamp(loop.count, 1, MaxLoopCount(family));
    if (family == MacroFamily::Quill) {
        switch (loop.mode) {
            case kQuillLoopStopAnyKey: return 0x7F;
            case kQuillLoopStop: return 0x80;
            case kQuillLoopContinue: return 0x00;
            default: return -1;
        }
    }
    return loop.mode == kLoopAll ? 0x00 : -1;
}

DecodedMacro DecodeVelk(MacroFamily family, std::span<const std::uint8_t> d, const RowContext& context) {
    DecodedMacro out;
    // Fewer than two bytes, or a leading 0, gives an empty macro with no loop set.
    if (d.size() < 2 || d[0] == 0) return out;
    std::size_t pos = 0;
    // A 0 byte ends the walk. The 0xFC end mark is one byte and produces no row.
    while (pos < d.size() && d[pos] != 0) {
        const int type = d[pos];
        std::size_t len = 1;
        if (IsKeyOrModifierType(type) || type == 0xFD) {
            len = 2;
        } else if (type == 0x04 || type == 0xFE) {
            len = 3;
        }
        // A cut-off event ends decoding; the rows read so far are kept.
        if (pos + len > d.size()) break;  // event cut off by the end of the data
        if (IsKeyOrModifierType(type)) {
            out.rows.push_back(MakeRowIn(family, type, d[pos + 1], context));
        } else if (type == 0x04 || type == 0xFE) {
            // The two bytes are read big-endian: 01 F4 gives 500. For 0x04 the high byte holds X
            // and the low byte Y.
            out.rows.push_back(MakeRowIn(family, type, (d[pos + 1] << 8) | d[pos + 2], context));
        } else if (type == 0xFD) {
            out.loopSet = true;
            out.loop = VelkLoopFromByte(family, d[pos + 1]);
        } else if (IsButtonCode(type)) {
            out.rows.push_back(MakeRowIn(family, type, type, context));
        }
        pos += len;
    }
    return out;
}

// Output is the optional FD header, then the events, then FC 00. That final 0 is what stops
// DecodeVelk's walk.
std::vector<std::uint8_t> EncodeVelk(MacroFamily family, std::span<const MacroRow> rows, const MacroLoop& loop) {
    std::vector<std::uint8_t> out;
    out.reserve(rows.size() * 2 + 4);
    const int loopByte = VelkLoopByte(family, loop);
    if (loopByte >= 0) {
        Push(out, 0xFD);
        Push(out, loopByte);
    }
    for (const MacroRow& row : rows) {
        if (IsKeyOrModifierType(row.type)) {
            Push(out, row.type);
            Push(out, row.value);
        } else if (IsButtonCode(row.type)) {
            Push(out, row.type);
        } else if (row.type == 0x04 || row.type == 0xFE) {
            // Delays are clamped to 0..0xFFFF, so 70000 is written as FF FF. Rows of types handled
            // by no branch here, such as 0xFA, are left out.
            const int v = row.type == 0xFE ? std::clamp(row.value, 0, 0xFFFF) : row.value;
            Push(out, row.type);
            Push(out, v >> 8);
            Push(out, v);
        }
    }
    Push(out, 0xFC);
    Push(out, 0x00);
    return out;
}

// ---- Brisa, Brisa_Driver ----

DecodedMacro DecodeBrisa(MacroFamily family, std::span<const std::uint8_t> d, const RowContext& context) {
    DecodedMacro out;
    const std::size_t lengthBytes = BrisaLengthBytes(family);
    if (d.empty()) return out;
    // Any byte other than 1 means stop-and-continue. The style is set even when the rest of the
    // data is missing.
    out.stopStyle = d[0] == 1 ? kBrisaStop : kBrisaStopContinue;
    if (d.size() < 1 + lengthBytes) return out;
    // Brisa_Driver stores the length big-endian: 01 02 gives 258.
    const std::size_t length = lengthBytes == 2 ? (static_cast<std::size_t>(d[1]) << 8) | d[2] : d[1];
    // Events lie below position L + 1, so the checksum is never taken for one.
    const std::size_t end = std::min(length + 1, d.size());
    std::size_t pos = 1 + lengthBytes;
    while (pos < end) {
        const int type = d[pos];
        // Two-byte events are keys, modifiers, the moves 0xFA and 0xFB, the delay 0xFE and the
        // loop header 0xFD.
        const bool twoBytes = IsKeyOrModifierType(type) || type == 0xFA || type == 0xFB || type == 0xFE || type == 0xFD;
        const std::size_t len = twoBytes ? 2 : 1;
        if (pos + len > end) break;
        if (type == 0xFD) {
            out.loopSet = true;
            // 0xFF means loop all; any other byte stores the count minus one, so 0x04 gives 5.
            out.loop = d[pos + 1] == 0xFF ? MacroLoop{kLoopAll, 1} : MacroLoop{kLoopCount, d[pos + 1] + 1};
        } else if (type == 0xFE) {
            // Delays are stored in units of 8 ms: 0x19 gives 200 ms.
            out.rows.push_back(MakeRowIn(family, type, d[pos + 1] * 8, context));
        } else if (type == 0xFA || type == 0xFB) {
            // Move distances are signed: 0xF6 gives -10.
            out.rows.push_back(MakeRowIn(family, type, Signed8(d[pos + 1]), context));
        } else if (twoBytes) {
            out.rows.push_back(MakeRowIn(family, type, d[pos + 1], context));
        } else if (IsButtonCode(type)) {
            out.rows.push_back(MakeRowIn(family, type, type, context));
        }
        pos += len;
    }
    return out;
}

// Writes the stop style and a zero length placeholder, then the loop header and events and 0xFC.
// The length is filled in only after that, and the checksum is appended last.
std::vector<std::uint8_t> EncodeBrisa(MacroFamily family, std::span<const MacroRow> rows, const MacroLoop& loop,
                                      int stopStyle) {
    const std::size_t lengthBytes = BrisaLengthBytes(family);
    std::vector<std::uint8_t> out;
    out.reserve(rows.size() * 2 + 8);
    Push(out, stopStyle == kBrisaStop ? 1 : 0);
    for (std::size_t i = 0; i < lengthBytes; ++i) Push(out, 0);
    if (loop.mode == kLoopCount) {
        Push(out, 0xFD);
        // The count is stored minus one. After clamping to 1..254 the stored byte stays within
        // 0..253, so it never collides with the 0xFF of loop all.
        Push(out, std::clamp(loop.count, 1, MaxLoopCount(family)) - 1);
    } else if (loop.mode == kLoopAll) {
        Push(out, 0xFD);
        Push(out, 0xFF);
    }
    for (const MacroRow& row : rows) {
        if (IsKeyOrModifierType(row.type) || row.type == 0xFA || row.type == 0xFB) {
            Push(out, row.type);
            // Negative move values keep their low byte: -10 is written as 0xF6.
            Push(out, row.value);
        } else if (IsButtonCode(row.type)) {
            Push(out, row.type);
        } else if (row.type == 0xFE) {
            Push(out, 0xFE);
            // Delays are clamped to 0..2040 and divided with truncation: 205 becomes 25, which
            // decodes as 200.
            Push(out, std::clamp(row.value, 0, 0xFF * 8) / 8);
        }
    }
    Push(out, 0xFC);
    // Bytes after the length field, the checksum still to come included.
    const std::size_t length = out.size() - 1 - lengthBytes + 1;
    if (lengthBytes == 2) {
        out[1] = static_cast<std::uint8_t>((length >> 8) & 0xFF);
        out[2] = static_cast<std::uint8_t>(length & 0xFF);
    } else {
        out[1] = static_cast<std::uint8_t>(length & 0xFF);
    }
    // The sum covers the length field through 0xFC: L bytes for Brisa and L + 1 for Brisa_Driver,
    // as BrisaChecksum expects.
    out.push_back(BrisaChecksum(out.data() + 1, out.size() - 1));
    return out;
}

// ---- Tarn ----

DecodedMacro DecodeTarn(std::span<const std::uint8_t> d, const RowContext& context) {
    DecodedMacro out;
    std::size_t pos = 0;
    // No terminator stops the walk: the 0x06 end mark and unknown bytes are stepped over one at a
    // time.
    while (pos < d.size()) {
        const int type = d[pos];
        const std::size_t left = d.size() - pos;
        // The three-byte loop headers are tested first, so their 0x05 is not read as a count
        // header.
        if ((type == 0x07 || type == 0x08) && left >= 3 && d[pos + 1] == 0x05 && d[pos + 2] == 0xFF) {
            out.loopSet = true;
            out.loop = {type == 0x07 ? kTarnLoopStop : kTarnLoopContinue, 1};
            pos += 3;
        } else if (type == 0x05 && left >= 2) {
            out.loopSet = true;
            // The count is stored minus one: 0x09 gives 10.
            out.loop = {kLoopCount, d[pos + 1] + 1};
            pos += 2;
        } else if (type == 0x03 && left >= 3) {
            // One event holds signed X and Y bytes and becomes two rows. MakeMoveRows gives them
            // text even when the context asks for none.
            for (MacroRow& row : MakeMoveRows(MacroFamily::Tarn, Signed8(d[pos + 1]), Signed8(d[pos + 2])))
                out.rows.push_back(std::move(row));
            pos += 3;
        } else if (type == 0x04 && left >= 3) {
            out.rows.push_back(MakeRowIn(MacroFamily::Tarn, type, (d[pos + 1] << 8) | d[pos + 2], context));
            pos += 3;
        } else if (IsKeyOrModifierType(type) && left >= 2) {
            out.rows.push_back(MakeRowIn(MacroFamily::Tarn, type, d[pos + 1], context));
            pos += 2;
        } else {
            pos += 1;
        }
    }
    return out;
}

std::vector<std::uint8_t> EncodeTarn(std::span<const MacroRow> rows, const MacroLoop& loop) {
    std::vector<std::uint8_t> out;
    out.reserve(rows.size() * 2 + 4);
    if (loop.mode == kLoopCount) {
        Push(out, 0x05);
        Push(out, std::clamp(loop.count, 1, MaxLoopCount(MacroFamily::Tarn)) - 1);
    } else if (loop.mode == kTarnLoopStop || loop.mode == kTarnLoopContinue) {
        // Stop and continue each take three bytes: 07 05 FF or 08 05 FF.
        Push(out, loop.mode == kTarnLoopStop ? 0x07 : 0x08);
        Push(out, 0x05);
        Push(out, 0xFF);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MacroRow& row = rows[i];
        if (IsKeyOrModifierType(row.type)) {
            Push(out, row.type);
            Push(out, row.value);
        } else if (row.type == 0x03) {
            // The X row carries the Y row after it.
            int y = 0;
            // The next 0x03 row is consumed as Y. An X row with no Y row after it gets Y = 0.
            if (i + 1 < rows.size() && rows[i + 1].type == 0x03) y = rows[++i].value;
            Push(out, 0x03);
            Push(out, row.value);
            Push(out, y);
        } else if (row.type == 0x04) {
            const int v = std::clamp(row.value, 0, 0xFFFF);
            Push(out, 0x04);
            Push(out, v >> 8);
            Push(out, v);
        }
    }
    // 0x06 closes a Tarn macro; DecodeTarn skips it as an unknown byte.
    Push(out, 0x06);
    return out;
}

bool WalkCutMode(int cutMode) {
    return cutMode == kCutWalkFile || cutMode == kCutWalkFolder || cutMode == kCutWalkQuill;
}

}  // namespace

// Quill allows 126 loops, every other family 254.
int MaxLoopCount(MacroFamily family) { return family == MacroFamily::Quill ? 126 : 254; }

bool IsButtonCode(int type) {
    switch (type) {
        // The low bits 0x01, 0x02, 0x04, 0x08 or 0x10 pick the button. The 0xA0 forms are presses
        // and the 0x20 forms releases.
        case 0xA1: case 0xA2: case 0xA4: case 0xA8: case 0xB0:
        case 0x21: case 0x22: case 0x24: case 0x28: case 0x30: return true;
        default: return false;
    }
}

std::wstring ButtonTextIdOfCode(int code) {
    if (!IsButtonCode(code)) return L"";
    // Masking with 0x1F makes press and release share a text: both 0xA8 and 0x28 give *078.
    switch (code & 0x1F) {
        case 0x01: return L"*054";
        case 0x02: return L"*055";
        case 0x04: return L"*056";
        case 0x08: return L"*078";  // back: the reverse of the button-bit texts
        default: return L"*079";    // forward
    }
}

std::wstring RowMarkup(MacroFamily family, int icon, std::wstring_view body) {
    std::wstring text;
    text.reserve(48 + body.size());
    // Only the image path differs between Tarn and the other families.
    text += family == MacroFamily::Tarn ? L"{x 4}{i macroicons.png 18 " : L"{x 4}{i Image\\macroicons.png 18 ";
    text += std::to_wstring(icon);
    text += L"}{x 4}";
    text += body;
    return text;
}

// Builds a fresh RowContext, and so fetches the key layout again, on every call.
MacroRow MakeRow(MacroFamily family, int type, int value, const keys::TextLookup& texts) {
    return MakeRowIn(family, type, value, RowContext(texts));
}

namespace {

MacroRow MakeRowIn(MacroFamily family, int type, int value, const RowContext& context) {
    const keys::TextLookup& texts = context.texts;
    MacroRow row;
    row.type = type;
    row.value = value;
    // DecodeMacroRows passes a context without text, so these rows keep empty text.
    if (!context.withText) return row;
    const Scheme scheme = SchemeOf(family);
    // In Tarn, 0x01 and 0x81 are keys and 0x02 and 0x82 mouse buttons. The other schemes treat
    // 0x01 and 0x81 as modifiers and 0x02 and 0x82 as keys.
    if (scheme == Scheme::Tarn) {
        if (type == 0x81 || type == 0x01) {
            row.text = RowMarkup(family, PressOrReleaseIcon(type), KeyName(value, context));
        } else if (type == 0x82 || type == 0x02) {
            row.text = RowMarkup(family, PressOrReleaseIcon(type),
                                 keys::MouseButtonText(static_cast<std::uint8_t>(value & 0xFF), texts));
        } else if (type == 0x03) {
            row.text = RowMarkup(family, kIconMove, L"X " + std::to_wstring(value));
        } else if (type == 0x04) {
            row.text = RowMarkup(family, kIconDelay, DelayText(value));
        }
        return row;
    }
    if (type == 0x81 || type == 0x01) {
        row.text = RowMarkup(family, PressOrReleaseIcon(type), ModifierName(value & 0xFF));
    } else if (type == 0x82 || type == 0x02) {
        row.text = RowMarkup(family, PressOrReleaseIcon(type), KeyName(value, context));
    } else if (IsButtonCode(type)) {
        row.text = RowMarkup(family, PressOrReleaseIcon(type), texts.Text(ButtonTextIdOfCode(type)));
    } else if (type == 0xFE) {
        row.text = RowMarkup(family, kIconDelay, DelayText(value));
    } else if (scheme == Scheme::Velk && type == 0x04) {
        // X sits in the high byte and Y in the low byte, both signed: 0x0AF6 shows X: 10 and Y:
        // -10.
        row.text = RowMarkup(family, kIconMove, L"X: " + std::to_wstring(Signed8(value >> 8)) + L"  Y: " +
                                                    std::to_wstring(Signed8(value)));
    } else if (scheme == Scheme::Brisa && (type == 0xFB || type == 0xFA)) {
        // 0xFB carries X and 0xFA carries Y. Types matched by no branch keep empty text.
        row.text = RowMarkup(family, kIconMove, (type == 0xFB ? L"X: " : L"Y: ") + std::to_wstring(value));
    }
    return row;
}

}  // namespace

std::vector<MacroRow> MakeMoveRows(MacroFamily family, int x, int y) {
    // Inputs are cut to signed bytes first: 200 becomes -56.
    const int sx = Signed8(x);
    const int sy = Signed8(y);
    switch (SchemeOf(family)) {
        case Scheme::Velk: {
            MacroRow row{L"", 0x04, ((sx & 0xFF) << 8) | (sy & 0xFF)};
            row.text = RowMarkup(family, kIconMove, L"X: " + std::to_wstring(sx) + L"  Y: " + std::to_wstring(sy));
            return {row};
        }
        case Scheme::Brisa:
            // The X row comes before the Y row, the order EncodeTarn relies on when it pairs 0x03
            // rows.
            return {MacroRow{RowMarkup(family, kIconMove, L"X: " + std::to_wstring(sx)), 0xFB, sx},
                    MacroRow{RowMarkup(family, kIconMove, L"Y: " + std::to_wstring(sy)), 0xFA, sy}};
        case Scheme::Tarn:
            return {MacroRow{RowMarkup(family, kIconMove, L"X " + std::to_wstring(sx)), 0x03, sx},
                    MacroRow{RowMarkup(family, kIconMove, L"Y " + std::to_wstring(sy)), 0x03, sy}};
    }
    return {};
}

DecodedMacro DecodeMacro(MacroFamily family, std::span<const std::uint8_t> data, const keys::TextLookup& texts) {
    switch (SchemeOf(family)) {
        case Scheme::Velk: return DecodeVelk(family, data, RowContext(texts));
        case Scheme::Brisa: return DecodeBrisa(family, data, RowContext(texts));
        case Scheme::Tarn: return DecodeTarn(data, RowContext(texts));
    }
    return {};
}

DecodedMacro DecodeMacroRows(MacroFamily family, std::span<const std::uint8_t> data) {
    // No text is ever looked up, since the context below is built with text turned off.
    static const keys::MapTextLookup kNoTexts;
    const RowContext context(kNoTexts, false);
    switch (SchemeOf(family)) {
        case Scheme::Velk: return DecodeVelk(family, data, context);
        case Scheme::Brisa: return DecodeBrisa(family, data, context);
        case Scheme::Tarn: return DecodeTarn(data, context);
    }
    return {};
}

std::wstring RowText(MacroFamily family, const MacroRow& row, const keys::TextLookup& texts) {
    return MakeRowIn(family, row.type, row.value, RowContext(texts)).text;
}

std::vector<std::uint8_t> EncodeMacro(MacroFamily family, std::span<const MacroRow> rows, const MacroLoop& loop,
                                      int stopStyle) {
    switch (SchemeOf(family)) {
        case Scheme::Velk: return EncodeVelk(family, rows, loop);
        case Scheme::Brisa: return EncodeBrisa(family, rows, loop, stopStyle);
        case Scheme::Tarn: return EncodeTarn(rows, loop);
    }
    return {};
}

// Adds up the bytes per row without building the output. The result is true only when extra plus
// that total stays strictly below the family's spaceLimit.
bool EncodedSizeFits(MacroFamily family, std::span<const MacroRow> rows, int loopMode, int extra) {
    const Scheme scheme = SchemeOf(family);
    long total = 0;
    switch (scheme) {
        case Scheme::Velk:
            if (family == MacroFamily::Quill) {
                total = 4;
            } else {
                // The starting total depends on the scheme and on whether a loop header is
                // written. Quill's does not depend on the loop mode.
                total = (loopMode == kLoopCount || loopMode == kLoopAll) ? 5 : 2;
            }
            break;
        case Scheme::Brisa: total = (loopMode == kLoopCount || loopMode == kLoopAll) ? 13 : 10; break;
        case Scheme::Tarn:
            total = loopMode == kLoopCount ? 2 : loopMode == kTarnLoopStop ? 4 : loopMode == kTarnLoopContinue ? 3 : 0;
            break;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int type = rows[i].type;
        if (scheme == Scheme::Tarn) {
            if (IsKeyOrModifierType(type)) {
                total += 2;
            } else if (type == 0x04) {
                total += 3;
            } else if (type == 0x03) {
                total += 3;
                // An X row and the Y row after it make one three-byte event, so together they
                // count 3.
                if (i + 1 < rows.size() && rows[i + 1].type == 0x03) ++i;  // the Y row is counted with X
            }
        } else if (IsKeyOrModifierType(type)) {
            total += 2;
        } else if (IsButtonCode(type)) {
            total += 1;
        } else if (scheme == Scheme::Velk && (type == 0x04 || type == 0xFE)) {
            total += 3;
        } else if (scheme == Scheme::Brisa && (type == 0xFA || type == 0xFB || type == 0xFE)) {
            total += 2;
        } else if (scheme == Scheme::Brisa && type == 0xFD) {
            total += 3;
        }
    }
    // With a spaceLimit of 100, a sum of 99 fits and a sum of 100 does not.
    return static_cast<long>(extra) + total < static_cast<long>(FormatOf(family).spaceLimit);
}

std::size_t CutLength(std::span<const std::uint8_t> data, int cutMode) {
    if (cutMode == kCutByLength) {
        if (data.size() < 2) return 0;
        // Byte 1 is read as a length, and two bytes are added: data[1] = 10 keeps 12 bytes, or
        // fewer if the data is shorter.
        return std::min<std::size_t>(static_cast<std::size_t>(data[1]) + 2, data.size());
    }
    // Modes other than by-length and walking keep the whole record.
    if (!WalkCutMode(cutMode)) return data.size();
    std::size_t pos = 0;
    while (pos < data.size()) {
        const int b = data[pos];
        // The kept length includes the zero. Operands are stepped over, so a zero inside one ends
        // nothing: 02 00 FC 00 steps 2, then 1, and returns 4.
        if (b == 0) return pos + 1;
        std::size_t step = 1;
        if (b == 0x01 || b == 0x02 || b == 0x03 || b == 0x81 || b == 0x82 || b == 0x83 || b == 0xFD) {
            step = 2;
        } else if (b == 0x04 || b == 0xFE) {
            step = 3;
        }
        pos += step;
    }
    // Also reached when the last event runs past the end of the data.
    return 0;  // no terminator at an event boundary: an empty macro
}

// A result of 0 empties the record's data.
void CutAtTerminator(MacroRecord& record, int cutMode) { record.data.resize(CutLength(record.data, cutMode)); }

}  // namespace halvren::macro
