/*
 * Implements the tool's show and convert commands. RunMacroTool picks the command by the first
 * argument. Both commands check the family tags, read a file's records through ReadRecords and
 * decode each record with DecodeMacro against a small table of button names. Show prints each
 * macro's loop setting and rows. Convert passes each decoded macro through ConvertMacro, prints
 * its issues, and saves the macros that were not refused as a library in the target family's
 * record layout. Problems go to err and the overall outcome to the exit code.
 */
#include "macro/tool/MacroTool.h"

#include <optional>

#include "keys/TextLookup.h"
#include "macro/MacroCodec.h"
#include "macro/MacroConvert.h"
#include "macro/MacroFiles.h"
#include "macro/MacroText.h"

namespace halvren::macro {

namespace {

// Printed after every command-line error.
const char kUsage[] =
    "usage:\n"
    "  HalvrenMacroTool show <family> <file>\n"
    "  HalvrenMacroTool convert <family> <file> <to-family> <new-file> [--stop-style stop|continue]\n"
    "families: Velk, Dorn, Quill, Brisa, Brisa_Driver, Tarn\n";

// The lookup given to DecodeMacro and ConvertMacro holds just these five button text ids, with
// plain English names.
keys::MapTextLookup ButtonNames() {
    return keys::MapTextLookup({{L"*054", L"left button"},
                                {L"*055", L"right button"},
                                {L"*056", L"middle button"},
                                {L"*078", L"back button"},
                                {L"*079", L"forward button"}});
}

std::string U8(std::wstring_view text) { return WideToUtf8(text); }

std::optional<MacroFamily> Family(const std::wstring& tag, std::ostream& err) {
    auto family = FamilyFromTag(tag);
    // The usage follows an unknown tag, so a misspelt family shows the accepted list.
    if (!family) err << "unknown family \"" << U8(tag) << "\"\n" << kUsage;
    return family;
}

// The records of a file as the program loads them (records with an empty name are skipped).
std::optional<MacroList> ReadRecords(MacroFamily family, const std::wstring& file, std::ostream& err) {
    const auto bytes = ReadMacroFile(PathFromWide(file));
    if (!bytes) {
        err << "cannot read " << U8(file) << "\n";
        return std::nullopt;
    }
    const MacroFormat& format = FormatOf(family);
    // A file whose read size equals kMacroFileLimitBytes gets a note that only that many bytes
    // were read.
    if (bytes->size() == kMacroFileLimitBytes) {
        err << "note: only the first " << kMacroFileLimitBytes << " bytes of " << U8(file) << " are read\n";
    }
    // A trailing partial record is only noted and parsing goes on. For example, 1000 bytes with
    // 96-byte records leave 40 bytes (1000 % 96).
    if (bytes->size() % format.recordBytes != 0) {
        err << "note: " << U8(file) << " ends in " << bytes->size() % format.recordBytes
            << " bytes that are no whole " << U8(format.tag) << " record (" << format.recordBytes << " bytes)\n";
    }
    return ParseMacroRecords(*bytes, format.nameBytes, format.dataBytes, format.cutMode);
}

std::wstring LoopText(MacroFamily family, const DecodedMacro& m) {
    if (!m.loopSet) return L"no loop setting";
    std::wstring text = LoopControlName(family, m.loop.mode);
    // Only the count mode adds a number. For example, a count of 5 gives the mode's name followed
    // by ", count 5".
    if (m.loop.mode == kLoopCount) text += L", count " + std::to_wstring(m.loop.count);
    return text;
}

int Show(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err) {
    // Expects exactly three words: show, the family and the file.
    if (args.size() != 3) {
        err << kUsage;
        return kToolFailed;
    }
    const auto family = Family(args[1], err);
    if (!family) return kToolFailed;
    const auto records = ReadRecords(*family, args[2], err);
    if (!records) return kToolFailed;
    const keys::MapTextLookup texts = ButtonNames();
    out << U8(FormatOf(*family).tag) << " macros in " << U8(args[2]) << ": " << records->size() << "\n";
    // Macros are numbered from 1 in file order.
    int n = 0;
    for (const auto& r : *records) {
        const DecodedMacro m = DecodeMacro(*family, r->data, texts);
        out << ++n << ". \"" << U8(r->name) << "\"  loop: " << U8(LoopText(*family, m));
        // Only the two Brisa families carry a stop style, so only they print one.
        if (*family == MacroFamily::Brisa || *family == MacroFamily::Brisa_Driver)
            out << ", " << (m.stopStyle == kBrisaStop ? "circle_stop" : "circle_continue");
        out << "\n";
        // A record with no data is marked, since it yields no rows to print.
        if (r->data.empty()) out << "   (empty)\n";
        for (const MacroRow& row : m.rows) out << "   " << U8(PlainRowText(row)) << "\n";
    }
    return kToolOk;
}

int Convert(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err) {
    // Takes either five words, or seven when the last two are "--stop-style" and "stop" or
    // "continue". Without them the style is continue.
    if (args.size() != 5 && args.size() != 7) {
        err << kUsage;
        return kToolFailed;
    }
    int stopStyle = kBrisaStopContinue;
    if (args.size() == 7) {
        if (args[5] != L"--stop-style" || (args[6] != L"stop" && args[6] != L"continue")) {
            err << kUsage;
            return kToolFailed;
        }
        stopStyle = args[6] == L"stop" ? kBrisaStop : kBrisaStopContinue;
    }
    const auto from = Family(args[1], err);
    // The target tag is checked only when the source tag is valid, so a bad source gives one
    // message.
    const auto to = from ? Family(args[3], err) : std::nullopt;
    if (!from || !to) return kToolFailed;
    const auto records = ReadRecords(*from, args[2], err);
    if (!records) return kToolFailed;

    const keys::MapTextLookup texts = ButtonNames();
    MacroList converted;
    int refused = 0;
    for (const auto& r : *records) {
        const DecodedMacro source = DecodeMacro(*from, r->data, texts);
        const ConvertedMacro c = ConvertMacro(r->name, *from, source, *to, stopStyle, texts);
        for (const ConversionIssue& issue : c.issues) {
            // Issues that refuse the macro print without the "note: " prefix.
            err << "\"" << U8(r->name) << "\": " << (issue.refused ? "" : "note: ") << U8(issue.text) << "\n";
        }
        // A refused macro is left out of the output and counted, which makes the exit code
        // kToolSomeRefused.
        if (c.refused()) {
            err << "\"" << U8(r->name) << "\": not converted\n";
            ++refused;
            continue;
        }
        converted.push_back(std::make_unique<MacroRecord>(MacroRecord{c.name, c.data, -1}));
    }
    const MacroFormat& target = FormatOf(*to);
    // When every record was refused the output file is not written at all. An input with no
    // records still writes an empty library.
    if (converted.empty() && !records->empty()) {
        err << "nothing converted; " << U8(args[4]) << " left as it was\n";
        return kToolSomeRefused;
    }
    if (!SaveLibraryFile(converted, PathFromWide(args[4]), target.dataBytes, target.nameBytes)) {
        err << "cannot write " << U8(args[4]) << "\n";
        return kToolFailed;
    }
    out << converted.size() << " of " << records->size() << " macros written to " << U8(args[4]) << " as "
        << U8(target.tag) << "\n";
    // When at least one macro was written, a refusal only changes the exit code.
    return refused == 0 ? kToolOk : kToolSomeRefused;
}

}  // namespace

int RunMacroTool(const std::vector<std::wstring>& args, std::ostream& out, std::ostream& err) {
    // Anything but "show" or "convert" as the first word, no arguments included, prints the usage
    // and fails.
    if (!args.empty() && args[0] == L"show") return Show(args, out, err);
    if (!args.empty() && args[0] == L"convert") return Convert(args, out, err);
    err << kUsage;
    return kToolFailed;
}

}  // namespace halvren::macro
