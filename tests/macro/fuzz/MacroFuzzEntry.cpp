// Fuzz entry for the macro decoders and file readers. The first input byte picks the family (and
// a second family to convert into); the rest is handed to the decoder, the cut modes, the record
// parser of library, group and single-macro files, and the name reader. Besides memory errors it
// checks that decoding what the encoder made of a decoded macro gives the same rows.
//
// Built into the macro tests (which replay the corpus in fuzz/corpus) and, by
// scripts/fuzz-macro.sh, into a libFuzzer binary.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "keys/TextLookup.h"
#include "macro/MacroCodec.h"
#include "macro/MacroConvert.h"
#include "macro/MacroFiles.h"
#include "macro/MacroText.h"

namespace {

using namespace halvren::macro;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "macro fuzz check failed: %s\n", what);
        std::abort();
    }
}

void DecodeAndReencode(MacroFamily family, std::span<const std::uint8_t> data, const halvren::keys::TextLookup& texts) {
    const DecodedMacro m = DecodeMacro(family, data, texts);
    const MacroLoop loop = m.loopSet ? m.loop : MacroLoop{kLoopNone, 1};
    const std::vector<std::uint8_t> again = EncodeMacro(family, m.rows, loop, m.stopStyle);
    // A one-byte Brisa length holds at most 255.
    if (family == MacroFamily::Brisa && again.size() > 257) return;
    const DecodedMacro back = DecodeMacro(family, again, texts);
    Check(back.rows == m.rows, "re-encoded rows differ");
    Check(back.stopStyle == m.stopStyle, "re-encoded stop style differs");
    Check(EncodeMacro(family, back.rows, back.loopSet ? back.loop : loop, back.stopStyle) == again,
          "encoding is not stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    static const halvren::keys::MapTextLookup texts;
    constexpr std::size_t kFamilies = std::size(kMacroFamilies);
    const MacroFamily family = kMacroFamilies[bytes[0] % kFamilies];
    const MacroFamily other = kMacroFamilies[(bytes[0] / kFamilies) % kFamilies];
    const std::span<const std::uint8_t> data(bytes + 1, size - 1);
    const MacroFormat& format = FormatOf(family);

    DecodeAndReencode(family, data, texts);

    for (int mode : {kCutByLength, kCutWalkFile, kCutWalkFolder, kCutWalkQuill, kCutKeepAll}) {
        Check(CutLength(data, mode) <= data.size(), "cut beyond the data");
    }

    // What a library, group or single-macro file of these bytes loads as.
    const MacroList records = ParseMacroRecords(data, format.nameBytes, format.dataBytes, format.cutMode);
    Check(records.size() <= data.size() / format.recordBytes, "more records than the file holds");
    for (const auto& r : records) {
        Check(!r->name.empty() && r->data.size() <= format.dataBytes && r->macroId == -1, "bad record");
        DecodeAndReencode(family, r->data, texts);
        const ConvertedMacro c = ConvertMacro(r->name, family, DecodeMacro(family, r->data, texts), other,
                                              kBrisaStopContinue, texts);
        Check(c.refused() == c.data.empty(), "conversion result and refusal disagree");
        Check(c.data.size() <= FormatOf(other).dataBytes, "conversion longer than the record");
    }
    // Writing the records and reading them back keeps them.
    const std::vector<std::uint8_t> file = SerializeMacroRecords(records, format.nameBytes, format.dataBytes);
    const MacroList again = ParseMacroRecords(file, format.nameBytes, format.dataBytes, format.cutMode);
    Check(again.size() == records.size(), "records lost on a save");
    for (std::size_t i = 0; i < again.size(); ++i) {
        Check(again[i]->name == records[i]->name, "name changed on a save");
    }

    // Names: any field reads, and what it reads writes back to the same field unless the field
    // held broken UTF-16 (which reads as U+FFFD).
    const std::size_t nameBytes = data.size() < 64 ? data.size() : 64;
    const std::wstring name = DecodeNameField(data.data(), nameBytes);
    std::vector<std::uint8_t> field(nameBytes);
    EncodeNameField(name, field.data(), field.size());
    Check(DecodeNameField(field.data(), field.size()) == name, "name does not survive a write");
    Check(Utf8ToWide(WideToUtf8(name)) == name, "name does not survive UTF-8");
    return 0;
}
