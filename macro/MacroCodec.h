// The event encodings of the six macro families: data bytes <-> content rows + loop setting.
//
//   Velk, Dorn, Quill  [FD loop] events FC 00
//   Brisa              stop L [FD loop] events FC checksum          (L one byte, total L + 2)
//   Brisa_Driver       stop L-high L-low [FD loop] events FC checksum (total L + 3)
//   Tarn               loop-header events 06
//
// These are pure functions; a macro page keeps the rows and the loop controls and calls them to
// show a record (DecodeMacro) and to build its data again (EncodeMacro).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "keys/TextLookup.h"
#include "macro/MacroModel.h"

namespace halvren::macro {

// Loop modes: the number of the selected loop option of a macro page.
inline constexpr int kLoopCount = 0;  // "circle_setting", every family: repeat `count` times
// Velk, Dorn, Brisa, Brisa_Driver
inline constexpr int kLoopAll = 1;    // "circle_all"
inline constexpr int kLoopNone = 2;   // no loop header
// Quill
inline constexpr int kQuillLoopStopAnyKey = 1;  // "circle_stop_any_key"
inline constexpr int kQuillLoopStop = 2;        // "circle_stop"
inline constexpr int kQuillLoopContinue = 3;    // "circle_continue"
// Tarn
inline constexpr int kTarnLoopStop = 1;      // "circle_stop"
inline constexpr int kTarnLoopContinue = 2;  // "circle_continue"

// Stop style of the Brisa families (byte 0 of their data).
inline constexpr int kBrisaStopContinue = 0;  // "circle_continue"
inline constexpr int kBrisaStop = 1;          // "circle_stop"

// Row icons: frames of the icon strip.
inline constexpr int kIconDelay = 0;
inline constexpr int kIconRelease = 1;
inline constexpr int kIconPress = 2;
inline constexpr int kIconMove = 3;

struct MacroLoop {
    int mode = kLoopNone;
    int count = 1;  // meaningful in kLoopCount
    friend bool operator==(const MacroLoop&, const MacroLoop&) = default;
};

// Highest repeat count a family's count field holds (the lowest is 1).
int MaxLoopCount(MacroFamily family);

struct DecodedMacro {
    std::vector<MacroRow> rows;
    bool loopSet = false;  // the data carried a loop header; `loop` is meaningful only then
    MacroLoop loop;
    int stopStyle = kBrisaStopContinue;  // Brisa, Brisa_Driver
};

// Rows and loop setting of a macro's data. Never reads outside `data`; bytes that are no event
// are stepped over, an event cut off by the end of the data gives no row.
DecodedMacro DecodeMacro(MacroFamily family, std::span<const std::uint8_t> data,
                         const keys::TextLookup& texts);

// The same rows without their display texts (type and value only): what a page keeps, building a
// row's text only when the row is drawn (RowText).
DecodedMacro DecodeMacroRows(MacroFamily family, std::span<const std::uint8_t> data);
// The display markup of a row (as DecodeMacro gives it).
std::wstring RowText(MacroFamily family, const MacroRow& row, const keys::TextLookup& texts);

// The data of a macro with these rows and this loop setting. A count outside 1..MaxLoopCount is
// brought into that range, and a delay the family cannot hold becomes its longest delay (never a
// wrapped, shorter one). Rows of types the family does not know write nothing.
std::vector<std::uint8_t> EncodeMacro(MacroFamily family, std::span<const MacroRow> rows, const MacroLoop& loop,
                                      int stopStyle = kBrisaStopContinue);

// Whether a macro with these rows in this loop mode, plus `extra` more bytes, stays below the
// family's space limit. Callers pass extra = 3 before adding an event.
bool EncodedSizeFits(MacroFamily family, std::span<const MacroRow> rows, int loopMode, int extra);

// Length that CutAtTerminator keeps of `data` in a cut mode (CutMode in MacroFormat.h).
std::size_t CutLength(std::span<const std::uint8_t> data, int cutMode);
// Trims a loaded record's data by a cut mode.
void CutAtTerminator(MacroRecord& record, int cutMode);

// A row with its display text. Type and value as in the family's event table; for a pointer move
// use MakeMoveRows.
MacroRow MakeRow(MacroFamily family, int type, int value, const keys::TextLookup& texts);
// The rows of a pointer move by (x, y), each -128..127: one row (Velk, Dorn, Quill), or the
// X row and the Y row (Brisa, Brisa_Driver: types 0xFB and 0xFA; Tarn: two rows of type 3).
std::vector<MacroRow> MakeMoveRows(MacroFamily family, int x, int y);

// The list markup of a row: spacing, icon frame `icon` of the icon strip, then `body`.
std::wstring RowMarkup(MacroFamily family, int icon, std::wstring_view body);

// Text id of the mouse button of a button event code (0xA1/0x21 ... of the Velk and Brisa
// encodings); empty when the code is no button. Back (8) is "*078" and forward (16) "*079" here,
// the reverse of the button-bit texts of a button assignment.
std::wstring ButtonTextIdOfCode(int code);
// Whether a type byte of the Velk and Brisa encodings is a mouse button press or release.
bool IsButtonCode(int type);

}  // namespace halvren::macro
