/*
 * Checks conversion of macros between device families, and the command-line tool built on it.
 * Small helpers build rows, decoded macros and move rows from the shared kTexts table, so each
 * test can state its source macro compactly. Raw rows differ by family, so conversion tests
 * compare the events that EventsOfRows extracts before ConvertMacro and after DecodeMacro. Tool
 * tests write library files into a scratch folder, run RunMacroTool, and check its exit code, both
 * output streams and the files it leaves. The last test decodes and re-encodes every shipped
 * default group.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "MacroTestSupport.h"
#include "macro/MacroConvert.h"
#include "macro/MacroFiles.h"
#include "macro/MacroText.h"
#include "macro/tool/MacroTool.h"

namespace fs = std::filesystem;

namespace halvren::macro {
namespace {

using test::kTexts;

// Builds one row per (type, value) pair through MakeRow, in the given order, so a test can list
// one family's rows as plain number pairs.
std::vector<MacroRow> Rows(MacroFamily f, std::initializer_list<std::pair<int, int>> rows) {
    std::vector<MacroRow> out;
    for (auto [type, value] : rows) out.push_back(MakeRow(f, type, value, kTexts));
    return out;
}

// loopSet defaults to true; passing false models a source with no loop header at all, which the
// Tarn case in the refusal table relies on.
DecodedMacro Macro(std::vector<MacroRow> rows, MacroLoop loop, bool loopSet = true) {
    DecodedMacro m;
    m.rows = std::move(rows);
    m.loop = loop;
    m.loopSet = loopSet;
    return m;
}

// Appends the rows MakeMoveRows produces for one relative move after the given rows, so the move
// is the macro's last step.
std::vector<MacroRow> WithMove(MacroFamily f, std::vector<MacroRow> rows, int x, int y) {
    for (auto& r : MakeMoveRows(f, x, y)) rows.push_back(r);
    return rows;
}

TEST(MacroConvert, VelkMacroBecomesTheSameEventsInQuillBrisaAndTarn) {
    const auto velkRows = WithMove(MacroFamily::Velk,
                                   Rows(MacroFamily::Velk, {{0x81, 0x02}, {0x82, 0x04}, {0xFE, 64}, {0x02, 0x04},
                                                            {0x01, 0x02}, {0xA2, 0xA2}, {0x22, 0x22}}),
                                   5, -3);
    const DecodedMacro velk = Macro(velkRows, {kLoopCount, 9});
    // Events are the family-neutral form used for every comparison below. The seven listed rows
    // plus the move rows must give eight events, so the move rows come out as one Move event
    // carrying both offsets.
    const std::vector<MacroEvent> events = EventsOfRows(MacroFamily::Velk, velk.rows);
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events.back(), (MacroEvent{MacroEventKind::Move, 5, -3}));

    // Each target is converted from the same source and then decoded again. Equal event lists show
    // that the round trip kept every step, and the loop mode and count must survive unchanged.
    for (MacroFamily to : {MacroFamily::Quill, MacroFamily::Brisa, MacroFamily::Brisa_Driver, MacroFamily::Tarn}) {
        const ConvertedMacro c = ConvertMacro(L"Shift A", MacroFamily::Velk, velk, to, kBrisaStop, kTexts);
        ASSERT_FALSE(c.refused()) << static_cast<int>(to);
        EXPECT_TRUE(c.issues.empty()) << static_cast<int>(to);
        const DecodedMacro back = DecodeMacro(to, c.data, kTexts);
        EXPECT_EQ(EventsOfRows(to, back.rows), events) << static_cast<int>(to);
        EXPECT_EQ(back.loop, (MacroLoop{kLoopCount, 9}));
        // Only Brisa's decoded macro is checked for the stop style that was passed to
        // ConvertMacro.
        if (to == MacroFamily::Brisa) {
            EXPECT_EQ(back.stopStyle, kBrisaStop);
        }
    }
    // And back from Tarn, whose modifiers are key codes.
    const ConvertedMacro tarn = ConvertMacro(L"x", MacroFamily::Velk, velk, MacroFamily::Tarn, 0, kTexts);
    // In the Tarn output the first row keeps type 0x81 but its value becomes 0x82. Converting that
    // Tarn data back to Velk must restore rows equal to the original, not merely equal events.
    EXPECT_EQ(tarn.rows[0].type, 0x81);
    EXPECT_EQ(tarn.rows[0].value, 0x82);  // Left Shift
    const ConvertedMacro again =
        ConvertMacro(L"x", MacroFamily::Tarn, DecodeMacro(MacroFamily::Tarn, tarn.data, kTexts), MacroFamily::Velk, 0, kTexts);
    EXPECT_EQ(DecodeMacro(MacroFamily::Velk, again.data, kTexts).rows, velk.rows);
}

TEST(MacroConvert, WhatTheTargetCannotExpressIsReportedNotChanged) {
    // Each case names a source family and macro, a target, whether conversion is refused, and a
    // fragment expected in the first issue; a null fragment means no issue at all.
    struct Case {
        const char* what;
        MacroFamily from;
        DecodedMacro source;
        MacroFamily to;
        bool refused;
        const wchar_t* issue;  // part of the first issue's text
        const wchar_t* name = L"Mac";
    };
    // Worked cases: 2041 ms exceeds the 2040 ms limit and is refused. 100 ms is not a multiple of
    // 8, so it is kept as 96 ms and reported. 150 rows report needing 304 bytes, more than Velk
    // holds. The 17-character name is cut to the eight characters a 16-byte UTF-16 field holds, "A
    // long B", and is reported but not refused.
    const Case cases[] = {
        {"delay above 2040 ms", MacroFamily::Velk, Macro(Rows(MacroFamily::Velk, {{0xFE, 2041}}), {kLoopCount, 1}),
         MacroFamily::Brisa, true, L"2041 ms"},
        {"delay not in steps of 8", MacroFamily::Velk, Macro(Rows(MacroFamily::Velk, {{0xFE, 100}}), {kLoopCount, 1}),
         MacroFamily::Brisa, false, L"kept as 96 ms"},
        {"loop all has no Quill mode", MacroFamily::Velk, Macro({}, {kLoopAll, 1}), MacroFamily::Quill, true,
         L"circle_all"},
        {"no loop header has no Tarn mode", MacroFamily::Velk, Macro({}, {kLoopNone, 1}, false), MacroFamily::Tarn,
         true, L"none"},
        {"count above Quill's 126", MacroFamily::Velk, Macro({}, {kLoopCount, 200}), MacroFamily::Quill, true,
         L"200"},
        {"Quill stop matches Tarn stop", MacroFamily::Quill, Macro({}, {kQuillLoopStop, 1}), MacroFamily::Tarn, false,
         nullptr},
        {"too long for Velk", MacroFamily::Quill,
         Macro(std::vector<MacroRow>(150, MakeRow(MacroFamily::Quill, 0x82, 4, kTexts)), {kLoopCount, 1}),
         MacroFamily::Velk, true, L"needs 304 bytes"},
        {"name longer than the field", MacroFamily::Brisa, Macro({}, {kLoopAll, 1}), MacroFamily::Velk, false,
         L"\"A long B\"", L"A long Brisa name"},
    };
    // For every case a refusal must also leave data empty, so callers may test either one; the
    // issue is matched by substring in the first issue only.
    for (const Case& c : cases) {
        const ConvertedMacro out = ConvertMacro(c.name, c.from, c.source, c.to, 0, kTexts);
        EXPECT_EQ(out.refused(), c.refused) << c.what;
        EXPECT_EQ(out.data.empty(), c.refused) << c.what;
        if (c.issue) {
            ASSERT_FALSE(out.issues.empty()) << c.what;
            EXPECT_NE(out.issues[0].text.find(c.issue), std::wstring::npos) << c.what;
        } else {
            EXPECT_TRUE(out.issues.empty()) << c.what;
        }
    }
}

// Shows how Brisa move rows merge. An 0xFB row followed by an 0xFA row yields one move with both
// offsets. 0xFA followed by 0xFB does not pair, giving two single-axis moves with the missing
// offset set to 0.
TEST(MacroConvert, BrisaMovesPairUpIntoOneVelkMove) {
    const auto rows = Rows(MacroFamily::Brisa, {{0xFB, 4}, {0xFA, -2}, {0xFA, 7}, {0xFB, -1}});
    const std::vector<MacroEvent> expected = {
        {MacroEventKind::Move, 4, -2}, {MacroEventKind::Move, 0, 7}, {MacroEventKind::Move, -1, 0}};
    EXPECT_EQ(EventsOfRows(MacroFamily::Brisa, rows), expected);
}

// ---- the command-line tool ----

class MacroToolTest : public ::testing::Test {
protected:
    // Clears both streams before each run, so assertions see only that call's output; the argument
    // list starts with the command, not a program name.
    int Run(std::vector<std::wstring> args) {
        out_.str("");
        err_.str("");
        return RunMacroTool(args, out_, err_);
    }
    // Builds a wide path inside the scratch folder, the form the tool's arguments take.
    std::wstring Path(const char* name) const { return WideFromPath(scratch_.path() / name); }

    test::ScratchFolder scratch_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(MacroToolTest, ShowsEachMacroWithLoopAndRows) {
    MacroList lib;
    lib.push_back(std::make_unique<MacroRecord>(
        MacroRecord{L"Zoom", test::Bytes({0xFD, 0x03, 0x82, 0x04, 0xFE, 0x00, 0x32, 0xA8, 0x02, 0x04, 0xFC, 0x00}), -1}));
    lib.push_back(std::make_unique<MacroRecord>(MacroRecord{L"Forever", test::Bytes({0xFD, 0x00, 0xFC, 0x00}), -1}));
    ASSERT_TRUE(SaveLibraryFile(lib, scratch_.path() / "lib.hex", 224, 16));
    // The family is given as "velk" here, yet the output names "Velk", so the family argument is
    // matched without regard to case.
    ASSERT_EQ(Run({L"show", L"velk", Path("lib.hex")}), kToolOk);
    // Each macro is listed with its number, quoted name and loop, then one indented line per
    // event; the second shows circle_all with no count and no event lines.
    EXPECT_EQ(out_.str(), "Velk macros in " + WideToUtf8(Path("lib.hex")) +
                              ": 2\n"
                              "1. \"Zoom\"  loop: circle_setting, count 3\n"
                              "   press A\n"
                              "   delay 50 ms\n"
                              "   press back button\n"
                              "   release A\n"
                              "2. \"Forever\"  loop: circle_all\n");
}

TEST_F(MacroToolTest, ConvertsWhatCanBeExpressedAndNamesTheRest) {
    MacroList lib;
    lib.push_back(std::make_unique<MacroRecord>(MacroRecord{L"Short", test::Bytes({0xFD, 0x01, 0x82, 0x04, 0xFE, 0x00, 0x50, 0x02, 0x04, 0xFC, 0x00}), -1}));
    lib.push_back(std::make_unique<MacroRecord>(MacroRecord{L"Slow", test::Bytes({0xFD, 0x01, 0xFE, 0x0B, 0xB8, 0xFC, 0x00}), -1}));  // 3000 ms
    ASSERT_TRUE(SaveLibraryFile(lib, scratch_.path() / "velk.hex", 224, 16));

    // One of the two macros is refused for its delay, so the exit code is kToolSomeRefused even
    // though the target file is still written.
    EXPECT_EQ(Run({L"convert", L"Velk", Path("velk.hex"), L"Brisa", Path("brisa.hex"), L"--stop-style", L"stop"}),
              kToolSomeRefused);
    // Errors name the macro and the event number before the reason, and a separate "not converted"
    // line follows for the refused macro.
    EXPECT_NE(err_.str().find("\"Slow\": event 1: delay of 3000 ms"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("\"Slow\": not converted"), std::string::npos);
    EXPECT_EQ(out_.str(), "1 of 2 macros written to " + WideToUtf8(Path("brisa.hex")) + " as Brisa\n");

    // Reloads the written file by full path to show that only the convertible macro was stored,
    // with the requested stop style and its events unchanged.
    MacroLibrary brisa(MacroFamily::Brisa);
    ASSERT_TRUE(LoadLibraryFile(brisa, Path("brisa.hex"), true, MacroPaths{}));
    ASSERT_EQ(brisa.records.size(), 1u);
    EXPECT_EQ(brisa.records[0]->name, L"Short");
    const DecodedMacro m = DecodeMacro(MacroFamily::Brisa, brisa.records[0]->data, kTexts);
    EXPECT_EQ(m.stopStyle, kBrisaStop);
    EXPECT_EQ(EventsOfRows(MacroFamily::Brisa, m.rows),
              (std::vector<MacroEvent>{{MacroEventKind::KeyDown, 4, 0}, {MacroEventKind::Delay, 80, 0},
                                       {MacroEventKind::KeyUp, 4, 0}}));
}

TEST_F(MacroToolTest, NothingConvertibleLeavesTheTargetFileAlone) {
    MacroList lib;
    lib.push_back(std::make_unique<MacroRecord>(MacroRecord{L"Forever", test::Bytes({0xFD, 0x00, 0xFC, 0x00}), -1}));
    ASSERT_TRUE(SaveLibraryFile(lib, scratch_.path() / "velk.hex", 224, 16));
    test::WriteAll(scratch_.path() / "quill.hex", test::Bytes({1, 2, 3}));
    // When no macro converts, the tool still returns kToolSomeRefused, but it must not overwrite
    // the existing target; the target's three bytes are checked afterwards.
    EXPECT_EQ(Run({L"convert", L"Velk", Path("velk.hex"), L"Quill", Path("quill.hex")}), kToolSomeRefused);
    EXPECT_NE(err_.str().find("circle_all"), std::string::npos) << err_.str();
    EXPECT_EQ(test::ReadAll(scratch_.path() / "quill.hex"), test::Bytes({1, 2, 3}));
}

TEST_F(MacroToolTest, BadCommandLinesAndUnreadableFilesFail) {
    // Each malformed call returns kToolFailed: no arguments, an unknown family, an unreadable
    // source, and an unknown --stop-style value. The failed convert must not create its output
    // file.
    EXPECT_EQ(Run({}), kToolFailed);
    EXPECT_EQ(Run({L"show", L"Nope", Path("x.hex")}), kToolFailed);
    EXPECT_NE(err_.str().find("unknown family"), std::string::npos);
    EXPECT_EQ(Run({L"show", L"Velk", Path("missing.hex")}), kToolFailed);
    EXPECT_EQ(Run({L"convert", L"Velk", Path("missing.hex"), L"Quill", Path("out.hex")}), kToolFailed);
    EXPECT_FALSE(fs::exists(scratch_.path() / "out.hex"));
    EXPECT_EQ(Run({L"convert", L"Velk", Path("a"), L"Quill", Path("b"), L"--stop-style", L"sometimes"}), kToolFailed);
}

// ---- the default groups that ship with the program ----

TEST(MacroDefaults, EveryShippedGroupLoadsAndReencodesUnchanged) {
    // Counts groups across every family that has a group folder; the shipped set is expected to
    // hold ten in total.
    int groups = 0;
    for (MacroFamily family : kMacroFamilies) {
        const MacroFormat& format = FormatOf(family);
        if (format.groupFolder.empty()) continue;
        MacroLibrary lib(family);
        MacroPaths paths;
        paths.base = test::SourcePath("macro/defaults");  // the shipped folder itself: nothing is copied
        ASSERT_TRUE(LoadMacroFolder(lib, paths)) << WideToUtf8(format.groupFolder);
        EXPECT_FALSE(lib.groups.empty()) << WideToUtf8(format.groupFolder);
        for (const auto& [name, list] : lib.groups) {
            ++groups;
            EXPECT_FALSE(list.empty()) << WideToUtf8(name);
            for (const auto& r : list) {
                // Each shipped record must decode to at least one row, re-encode to bytes matching
                // the start of its stored data, and fit its family's size limit.
                const DecodedMacro m = DecodeMacro(family, r->data, kTexts);
                EXPECT_FALSE(m.rows.empty()) << WideToUtf8(r->name);
                const auto again = EncodeMacro(family, m.rows, m.loop, m.stopStyle);
                EXPECT_TRUE(std::equal(again.begin(), again.end(), r->data.begin())) << WideToUtf8(r->name);
                EXPECT_TRUE(EncodedSizeFits(family, m.rows, m.loop.mode, 0)) << WideToUtf8(r->name);
            }
        }
    }
    EXPECT_EQ(groups, 10);
}

}  // namespace
}  // namespace halvren::macro
