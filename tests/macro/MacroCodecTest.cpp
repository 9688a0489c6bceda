/*
 * Tests the macro codec through its public calls: DecodeMacro turns a family's bytes into display
 * rows plus loop and stop style, EncodeMacro turns rows and loop back into bytes, MakeRow and
 * MakeMoveRows build rows with text from kTexts, EncodedSizeFits checks whether rows fit a
 * family's record, and CutAtTerminator trims a loaded record. Worked byte examples fix each
 * family's layout. A parameterised suite sends sample rows of every family through encode, decode
 * and encode again, and further cases feed in truncated data, values that are too large and each
 * cut mode.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "macro/BrisaChecksum.h"
#include "macro/MacroCodec.h"

namespace halvren::macro {
namespace {

using test::Bytes;
using test::kTexts;

// The display text MakeRow produces: the icon at index icon from Image\macroicons.png between two
// {x 4} spacers, then the body.
std::wstring Markup(int icon, const std::wstring& body) {
    return L"{x 4}{i Image\\macroicons.png 18 " + std::to_wstring(icon) + L"}{x 4}" + body;
}
// Tarn's text names macroicons.png without the Image folder.
std::wstring TarnMarkup(int icon, const std::wstring& body) {
    return L"{x 4}{i macroicons.png 18 " + std::to_wstring(icon) + L"}{x 4}" + body;
}

// ---- the worked examples ----

TEST(MacroDecode, VelkKeyDelayKeyShowsCountThreeAndReencodesToTheSameBytes) {
    // A loop header FD 03, then a press, a delay and a release, then the end FC 00; the delay's
    // two bytes 00 32 make 50, high byte first.
    const auto data = Bytes({0xFD, 0x03, 0x82, 0x04, 0xFE, 0x00, 0x32, 0x02, 0x04, 0xFC, 0x00});
    const DecodedMacro m = DecodeMacro(MacroFamily::Velk, data, kTexts);
    ASSERT_TRUE(m.loopSet);
    EXPECT_EQ(m.loop, (MacroLoop{kLoopCount, 3}));
    const std::vector<MacroRow> expected = {
        {Markup(kIconPress, L"A"), 0x82, 0x04},
        {Markup(kIconDelay, L"50 ms"), 0xFE, 50},
        {Markup(kIconRelease, L"A"), 0x02, 0x04},
    };
    EXPECT_EQ(m.rows, expected);
    // Re-encoding the decoded rows and loop must give back exactly the same bytes.
    EXPECT_EQ(EncodeMacro(MacroFamily::Velk, m.rows, m.loop), data);
}

TEST(MacroDecode, VelkPointerMoveKeepsBothBytesInTheValue) {
    // x 5 and y -3 take one byte each; -3 is 0xFD as a byte.
    const auto data = Bytes({0xFD, 0x01, 0x04, 0x05, 0xFD, 0xFC, 0x00});
    const DecodedMacro m = DecodeMacro(MacroFamily::Velk, data, kTexts);
    ASSERT_EQ(m.rows.size(), 1u);
    // The value packs x into the high byte and y into the low byte: 0x05FD.
    EXPECT_EQ(m.rows[0], (MacroRow{Markup(kIconMove, L"X: 5  Y: -3"), 0x04, 0x05FD}));
    EXPECT_EQ(MakeMoveRows(MacroFamily::Velk, 5, -3), m.rows);
    EXPECT_EQ(EncodeMacro(MacroFamily::Velk, m.rows, m.loop), data);
}

TEST(MacroDecode, VelkLoopByteZeroSelectsLoopAllWithoutRows) {
    // FD 00 is a loop header whose count byte is 0, read as loop all, followed at once by the end
    // mark.
    const DecodedMacro m = DecodeMacro(MacroFamily::Velk, Bytes({0xFD, 0x00, 0xFC, 0x00}), kTexts);
    EXPECT_TRUE(m.loopSet);
    EXPECT_EQ(m.loop.mode, kLoopAll);
    EXPECT_TRUE(m.rows.empty());
}

TEST(MacroEncode, BrisaStopCountThreeKeyPressAndRelease) {
    const int k = 0x1D;  // Z
    const std::vector<MacroRow> rows = {MakeRow(MacroFamily::Brisa, 0x82, k, kTexts),
                                        MakeRow(MacroFamily::Brisa, 0x02, k, kTexts)};
    // The expected bytes: 0x01 first with kBrisaStop, length 8 counting every byte after it
    // through the checksum, FD with count 3 stored as 2, the two rows, the end mark FC, then the
    // checksum.
    const auto data = EncodeMacro(MacroFamily::Brisa, rows, {kLoopCount, 3}, kBrisaStop);
    const int sum = 0x08 + 0xFD + 0x02 + 0x82 + k + 0x02 + k + 0xFC;
    // The checksum is the low byte of the sum from the length byte through the end mark, XORed
    // with kBrisaChecksumMask.
    const int checksum = (sum & 0xFF) ^ kBrisaChecksumMask;
    EXPECT_EQ(data, Bytes({0x01, 0x08, 0xFD, 0x02, 0x82, k, 0x02, k, 0xFC, checksum}));

    const DecodedMacro back = DecodeMacro(MacroFamily::Brisa, data, kTexts);
    EXPECT_EQ(back.stopStyle, kBrisaStop);
    EXPECT_EQ(back.loop, (MacroLoop{kLoopCount, 3}));
    EXPECT_EQ(back.rows, rows);
}

TEST(MacroEncode, BrisaDelayIsKeptInStepsOfEight) {
    const std::vector<MacroRow> rows = {MakeRow(MacroFamily::Brisa, 0xFE, 100, kTexts)};
    // The text keeps the 100 that was asked for; only the bytes are rounded.
    EXPECT_EQ(rows[0].text, Markup(kIconDelay, L"100 ms"));
    const auto data = EncodeMacro(MacroFamily::Brisa, rows, {kLoopNone, 1});
    ASSERT_EQ(data.size(), 6u);
    EXPECT_EQ(data[2], 0xFE);
    // 100 / 8 gives 12 (0x0C) whole steps, so decoding yields 96 ms.
    EXPECT_EQ(data[3], 0x0C);
    const DecodedMacro back = DecodeMacro(MacroFamily::Brisa, data, kTexts);
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0], (MacroRow{Markup(kIconDelay, L"96 ms"), 0xFE, 96}));
}

TEST(MacroEncode, DelaysTheFamilyCannotHoldBecomeItsLongestDelayNotAWrappedOne) {
    const std::vector<MacroRow> brisa = {MacroRow{L"", 0xFE, 3000}};
    // 3000 ms is more than 255 steps of 8 (2040 ms), so the byte is clamped to 0xFF instead of
    // wrapping.
    EXPECT_EQ(EncodeMacro(MacroFamily::Brisa, brisa, {kLoopNone, 1})[3], 0xFF);
    const std::vector<MacroRow> velk = {MacroRow{L"", 0xFE, 70000}};
    // 70000 does not fit in two bytes, so both become 0xFF (65535); kLoopNone writes no loop
    // header.
    EXPECT_EQ(EncodeMacro(MacroFamily::Velk, velk, {kLoopNone, 1}), Bytes({0xFE, 0xFF, 0xFF, 0xFC, 0x00}));
}

TEST(MacroEncode, CountOutsideTheFieldIsBroughtIntoRangeInsteadOfChangingTheLoopMode) {
    // A count of 0 must not turn into "loop all" (Velk 0x00, Brisa 0xFF).
    EXPECT_EQ(EncodeMacro(MacroFamily::Velk, {}, {kLoopCount, 0}), Bytes({0xFD, 0x01, 0xFC, 0x00}));
    // Quill's 127 is clamped to 126 because 0x7F is Quill's stop-any-key header byte, as
    // LoopHeadersAreTheFamilysBytes shows.
    EXPECT_EQ(EncodeMacro(MacroFamily::Quill, {}, {kLoopCount, 127}), Bytes({0xFD, 126, 0xFC, 0x00}));
    // Brisa stores count minus one, so 0 is raised to 1 and written as 0x00.
    EXPECT_EQ(EncodeMacro(MacroFamily::Brisa, {}, {kLoopCount, 0})[3], 0x00);
    // Tarn also stores count minus one, so 300 is clamped to 254 and written as 253.
    EXPECT_EQ(EncodeMacro(MacroFamily::Tarn, {}, {kLoopCount, 300}), Bytes({0x05, 253, 0x06}));
}

TEST(MacroEncode, BrisaDriverLengthIsTwoBytesBigEndianAndChecksumCoversLengthThroughEndMark) {
    std::vector<MacroRow> rows;
    // 140 two-byte key presses make 280 event bytes, more than one length byte can count.
    for (int i = 0; i < 140; ++i) rows.push_back(MakeRow(MacroFamily::Brisa_Driver, 0x82, 0x04, kTexts));
    const auto data = EncodeMacro(MacroFamily::Brisa_Driver, rows, {kLoopAll, 1}, kBrisaStopContinue);
    // 0 L L FD FF (280 event bytes) FC c
    ASSERT_EQ(data.size(), 3u + 2 + 280 + 1 + 1);
    // The length is big-endian in bytes 1 and 2 and counts every byte after them, so length + 3
    // equals the size.
    const std::size_t length = (data[1] << 8) | data[2];
    EXPECT_EQ(length + 3, data.size());
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[3], 0xFD);
    EXPECT_EQ(data[4], 0xFF);
    EXPECT_EQ(data[data.size() - 2], 0xFC);
    unsigned sum = 0;
    // Sums bytes 1 through size - 2, which is the length through the end mark, leaving out byte 0
    // and the checksum.
    for (std::size_t i = 1; i + 1 < data.size(); ++i) sum += data[i];
    EXPECT_EQ(data.back(), (sum & 0xFF) ^ kBrisaChecksumMask);

    const DecodedMacro back = DecodeMacro(MacroFamily::Brisa_Driver, data, kTexts);
    EXPECT_EQ(back.loop.mode, kLoopAll);
    EXPECT_EQ(back.rows, rows);
}

// ---- round trips: rows + loop -> bytes -> rows + loop, every family ----

struct RoundTripCase {
    const char* name;
    MacroFamily family;
    MacroLoop loop;
    int stopStyle;
};

// Each RoundTripCase gives a family, a loop and a stop style, and its name becomes the test's
// suffix.
class MacroRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The rows cover presses and releases, the longest delay the family holds, each code in the list,
// moves at the edges of a signed byte and a zero delay; Tarn gets its own event types.
std::vector<MacroRow> SampleRows(MacroFamily f) {
    std::vector<MacroRow> rows;
    auto add = [&](int type, int value) { rows.push_back(MakeRow(f, type, value, kTexts)); };
    auto move = [&](int x, int y) {
        for (auto& r : MakeMoveRows(f, x, y)) rows.push_back(r);
    };
    if (f == MacroFamily::Tarn) {
        add(0x81, 0x81);  // Left Ctrl
        add(0x81, 0x06);  // C
        add(0x04, 300);
        add(0x01, 0x06);
        add(0x01, 0x81);
        add(0x82, 0x08);
        move(-128, 127);
        add(0x02, 0x08);
        add(0x04, 0xFFFF);
        return rows;
    }
    const bool brisa = f == MacroFamily::Brisa || f == MacroFamily::Brisa_Driver;
    add(0x81, 0x02);
    add(0x82, 0x17);
    // 2040 is the largest Brisa delay, 255 steps of 8; 65535 is the largest two-byte delay.
    add(0xFE, brisa ? 2040 : 65535);
    add(0x02, 0x17);
    add(0x01, 0x02);
    // Each code is used as both type and value, the way the row-text tests write button rows.
    for (int code : {0xA1, 0xA2, 0xA4, 0xA8, 0xB0, 0x21, 0x22, 0x24, 0x28, 0x30}) add(code, code);
    move(-1, 1);
    add(0xFE, 0);
    // 127 and -128 are the ends of a signed byte, so the packing must keep the sign.
    move(127, -128);
    return rows;
}

TEST_P(MacroRoundTrip, RowsAndLoopSurviveEncodingAndDecoding) {
    const RoundTripCase& c = GetParam();
    const std::vector<MacroRow> rows = SampleRows(c.family);
    const auto data = EncodeMacro(c.family, rows, c.loop, c.stopStyle);
    // The encoded bytes must fit the record size FormatOf gives for the family.
    ASSERT_LE(data.size(), FormatOf(c.family).dataBytes);
    const DecodedMacro back = DecodeMacro(c.family, data, kTexts);
    EXPECT_EQ(back.rows, rows);
    // Quill and Tarn always write a loop header; the other families write one only when the mode
    // is not kLoopNone.
    const bool headerExpected = c.loop.mode != kLoopNone || c.family == MacroFamily::Quill || c.family == MacroFamily::Tarn;
    EXPECT_EQ(back.loopSet, headerExpected);
    if (headerExpected) {
        EXPECT_EQ(back.loop, c.loop);
    }
    EXPECT_EQ(back.stopStyle, c.stopStyle);
    // When no header was decoded, the case's own loop is re-encoded; it must still give the same
    // bytes.
    EXPECT_EQ(EncodeMacro(c.family, back.rows, back.loopSet ? back.loop : c.loop, back.stopStyle), data);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamily, MacroRoundTrip,
    ::testing::Values(RoundTripCase{"VelkCount", MacroFamily::Velk, {kLoopCount, 254}, 0},
                      RoundTripCase{"VelkAll", MacroFamily::Velk, {kLoopAll, 1}, 0},
                      RoundTripCase{"VelkNone", MacroFamily::Velk, {kLoopNone, 1}, 0},
                      RoundTripCase{"DornCount", MacroFamily::Dorn, {kLoopCount, 1}, 0},
                      RoundTripCase{"QuillCount", MacroFamily::Quill, {kLoopCount, 126}, 0},
                      RoundTripCase{"QuillStopAnyKey", MacroFamily::Quill, {kQuillLoopStopAnyKey, 1}, 0},
                      RoundTripCase{"QuillStop", MacroFamily::Quill, {kQuillLoopStop, 1}, 0},
                      RoundTripCase{"QuillContinue", MacroFamily::Quill, {kQuillLoopContinue, 1}, 0},
                      RoundTripCase{"BrisaCount", MacroFamily::Brisa, {kLoopCount, 254}, kBrisaStop},
                      RoundTripCase{"BrisaAll", MacroFamily::Brisa, {kLoopAll, 1}, kBrisaStopContinue},
                      RoundTripCase{"BrisaNone", MacroFamily::Brisa, {kLoopNone, 1}, kBrisaStop},
                      RoundTripCase{"DriverCount", MacroFamily::Brisa_Driver, {kLoopCount, 2}, kBrisaStop},
                      RoundTripCase{"DriverAll", MacroFamily::Brisa_Driver, {kLoopAll, 1}, kBrisaStopContinue},
                      RoundTripCase{"TarnCount", MacroFamily::Tarn, {kLoopCount, 254}, 0},
                      RoundTripCase{"TarnStop", MacroFamily::Tarn, {kTarnLoopStop, 1}, 0},
                      RoundTripCase{"TarnContinue", MacroFamily::Tarn, {kTarnLoopContinue, 1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MacroEncode, LoopHeadersAreTheFamilysBytes) {
    struct Case {
        MacroFamily family;
        MacroLoop loop;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {MacroFamily::Velk, {kLoopCount, 7}, Bytes({0xFD, 7, 0xFC, 0})},
        {MacroFamily::Dorn, {kLoopAll, 1}, Bytes({0xFD, 0, 0xFC, 0})},
        {MacroFamily::Dorn, {kLoopNone, 1}, Bytes({0xFC, 0})},
        {MacroFamily::Quill, {kQuillLoopStopAnyKey, 1}, Bytes({0xFD, 0x7F, 0xFC, 0})},
        {MacroFamily::Quill, {kQuillLoopStop, 1}, Bytes({0xFD, 0x80, 0xFC, 0})},
        {MacroFamily::Quill, {kQuillLoopContinue, 1}, Bytes({0xFD, 0x00, 0xFC, 0})},
        {MacroFamily::Tarn, {kLoopCount, 1}, Bytes({0x05, 0x00, 0x06})},
        {MacroFamily::Tarn, {kTarnLoopStop, 1}, Bytes({0x07, 0x05, 0xFF, 0x06})},
        {MacroFamily::Tarn, {kTarnLoopContinue, 1}, Bytes({0x08, 0x05, 0xFF, 0x06})},
    };
    for (const Case& c : cases) {
        // Encoding with no rows isolates the bytes that the loop choice alone writes.
        EXPECT_EQ(EncodeMacro(c.family, {}, c.loop), c.bytes) << static_cast<int>(c.family) << " mode " << c.loop.mode;
    }
}

// ---- row texts ----

TEST(MacroRowText, NamesComeFromTheEventTablesAndTheLanguage) {
    struct Case {
        MacroFamily family;
        int type;
        int value;
        std::wstring text;
    };
    const Case cases[] = {
        {MacroFamily::Velk, 0x81, 0x01, Markup(kIconPress, L"Control")},
        {MacroFamily::Dorn, 0x01, 0x80, Markup(kIconRelease, L"RWin")},
        {MacroFamily::Quill, 0x81, 0x10, Markup(kIconPress, L"")},  // no name for other bits
        {MacroFamily::Velk, 0x82, 0x3A, Markup(kIconPress, L"F1")},
        {MacroFamily::Velk, 0xA8, 0xA8, Markup(kIconPress, L"Back")},      // back is text 078 here
        {MacroFamily::Velk, 0x30, 0x30, Markup(kIconRelease, L"Forward")},  // forward is text 079
        {MacroFamily::Brisa, 0xFB, -7, Markup(kIconMove, L"X: -7")},
        {MacroFamily::Brisa_Driver, 0xFA, 9, Markup(kIconMove, L"Y: 9")},
        {MacroFamily::Tarn, 0x81, 0x91, TarnMarkup(kIconPress, L"Right Ctrl")},
        {MacroFamily::Tarn, 0x82, 0x08, TarnMarkup(kIconPress, L"Forward")},  // button bit 8 is text 079
        {MacroFamily::Tarn, 0x02, 0x10, TarnMarkup(kIconRelease, L"Back")},
        {MacroFamily::Tarn, 0x04, 1234, TarnMarkup(kIconDelay, L"1234 ms")},
    };
    for (const Case& c : cases) {
        // Only the text field of the row MakeRow returns is checked.
        EXPECT_EQ(MakeRow(c.family, c.type, c.value, kTexts).text, c.text) << std::hex << c.type << " " << c.value;
    }
    EXPECT_EQ(MakeMoveRows(MacroFamily::Tarn, 5, -3),
              (std::vector<MacroRow>{{TarnMarkup(kIconMove, L"X 5"), 3, 5}, {TarnMarkup(kIconMove, L"Y -3"), 3, -3}}));
}

// ---- bad data ----

TEST(MacroDecode, EventsCutOffByTheEndOfTheDataGiveNoRowAndNoRead) {
    struct Case {
        MacroFamily family;
        std::vector<std::uint8_t> data;
        std::size_t rows;
    };
    // A cut-off event gives no row: Velk 82 04 FE 00 yields one row, because the delay after the
    // press needs three bytes and only two remain.
    const Case cases[] = {
        {MacroFamily::Velk, Bytes({0x82, 0x04, 0xFE, 0x00}), 1},
        {MacroFamily::Velk, Bytes({0x82}), 0},
        {MacroFamily::Quill, Bytes({0xA1, 0x04, 0x05}), 1},
        {MacroFamily::Velk, Bytes({0x00, 0x82, 0x04}), 0},  // first byte 0: nothing
        {MacroFamily::Brisa, Bytes({0x00}), 0},
        {MacroFamily::Brisa, Bytes({0x00, 0xFF, 0x82, 0x04, 0xA1}), 2},  // length beyond the data
        {MacroFamily::Brisa, Bytes({0x00, 0x03, 0x82, 0x04, 0xFE}), 1},  // the byte at L + 1 is not read
        {MacroFamily::Brisa_Driver, Bytes({0x00, 0x01}), 0},
        {MacroFamily::Brisa_Driver, Bytes({0x00, 0x01, 0x00, 0x82, 0x04}), 1},
        {MacroFamily::Tarn, Bytes({0x81, 0x04, 0x03, 0x01}), 1},
        {MacroFamily::Tarn, Bytes({0x07, 0x05}), 0},
    };
    for (const Case& c : cases) {
        // An exactly sized copy lets the address sanitizer catch any read past the end.
        const std::vector<std::uint8_t> exact(c.data);
        EXPECT_EQ(DecodeMacro(c.family, exact, kTexts).rows.size(), c.rows)
            << static_cast<int>(c.family) << " size " << c.data.size();
    }
}

// ---- space check ----

std::vector<MacroRow> RowsCounting(int bytes) {
    // key rows (2 bytes) and delay rows (3 bytes), plus one button row (1 byte) for odd leftovers
    std::vector<MacroRow> rows;
    // Delay rows of 3 bytes are taken only while at least 5 remain, so the rest is 2 to 4 and ends
    // in key rows plus at most one button row; 216 gives 71 delays, one key row and one button
    // row.
    while (bytes >= 5) {
        rows.push_back({L"", 0xFE, 10});
        bytes -= 3;
    }
    while (bytes >= 2) {
        rows.push_back({L"", 0x82, 4});
        bytes -= 2;
    }
    if (bytes == 1) rows.push_back({L"", 0xA1, 0xA1});
    return rows;
}

TEST(MacroSpaceCheck, VelkCountModeRefusesAt216AndAcceptsAt215) {
    // The count header lowers the limit by three against the kLoopNone case below: 216 is refused
    // and 215 accepted with the same extra of 3.
    EXPECT_FALSE(EncodedSizeFits(MacroFamily::Velk, RowsCounting(216), kLoopCount, 3));
    EXPECT_TRUE(EncodedSizeFits(MacroFamily::Velk, RowsCounting(215), kLoopCount, 3));
    // Without a loop header the start value is 2: 219 + 2 + 3 = 224 refused, 218 accepted.
    EXPECT_FALSE(EncodedSizeFits(MacroFamily::Velk, RowsCounting(219), kLoopNone, 3));
    EXPECT_TRUE(EncodedSizeFits(MacroFamily::Velk, RowsCounting(218), kLoopNone, 3));
}

TEST(MacroSpaceCheck, PerFamilyStartValuesAndRowSizes) {
    struct Case {
        MacroFamily family;
        int loopMode;
        std::vector<MacroRow> rows;
        int largestExtraAccepted;
    };
    const std::vector<MacroRow> brisaRows = {{L"", 0xFB, 1}, {L"", 0xFA, 1}, {L"", 0xFE, 80}, {L"", 0xA1, 0xA1},
                                             {L"", 0x04, 0}};  // 0x04 is no Brisa event: counts nothing
    const std::vector<MacroRow> tarnRows = {{L"", 0x03, 1}, {L"", 0x03, 2}, {L"", 0x04, 5}, {L"", 0x81, 4}};
    // Each expected extra is the capacity minus 1 minus the family's start value minus the rows'
    // bytes, so the total must stay below the capacity; for Dorn with loop all, 224 - 1 - 5 - 1 =
    // 217 is accepted and 218 refused.
    const Case cases[] = {
        {MacroFamily::Quill, kQuillLoopStop, {{L"", 0x04, 0}}, 488 - 1 - 4 - 3},
        {MacroFamily::Dorn, kLoopAll, {{L"", 0xA1, 0xA1}}, 224 - 1 - 5 - 1},
        {MacroFamily::Brisa, kLoopCount, brisaRows, 224 - 1 - 13 - 7},
        {MacroFamily::Brisa_Driver, kLoopNone, brisaRows, 224 - 1 - 10 - 7},
        {MacroFamily::Tarn, kLoopCount, tarnRows, 144 - 1 - 2 - 8},
        {MacroFamily::Tarn, kTarnLoopStop, tarnRows, 144 - 1 - 4 - 8},
        {MacroFamily::Tarn, kTarnLoopContinue, tarnRows, 144 - 1 - 3 - 8},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(EncodedSizeFits(c.family, c.rows, c.loopMode, c.largestExtraAccepted))
            << static_cast<int>(c.family) << " mode " << c.loopMode;
        EXPECT_FALSE(EncodedSizeFits(c.family, c.rows, c.loopMode, c.largestExtraAccepted + 1))
            << static_cast<int>(c.family) << " mode " << c.loopMode;
    }
}

// ---- cutting after load ----

TEST(MacroCut, EachCutModeKeepsWhatItShould) {
    // A Velk record of 224 zero bytes with the 11-byte example at its start, so the end mark
    // finishes at index 10.
    std::vector<std::uint8_t> velk(224, 0);
    const auto example = Bytes({0xFD, 0x03, 0x82, 0x04, 0xFE, 0x00, 0x32, 0x02, 0x04, 0xFC, 0x00});
    std::copy(example.begin(), example.end(), velk.begin());

    std::vector<std::uint8_t> noBoundary(224, 0x82);  // 2-byte steps reach the end: no terminator
    std::vector<std::uint8_t> zeroInsideEvent(224, 0);
    // FE events take 3 bytes, so a walk from 0 lands only on FE bytes and every zero sits inside
    // an event.
    for (std::size_t i = 0; i + 3 <= 222; i += 3) zeroInsideEvent[i] = 0xFE;  // FE 00 00 ...: never at a boundary
    // The last FE, at 222, claims 3 bytes where only 2 remain.
    zeroInsideEvent[222] = 0xFE;                                                 // steps past the end

    std::vector<std::uint8_t> brisa(224, 0);
    // Length 8 at byte 1; the length cut keeps 8 + 2 = 10 bytes.
    brisa[1] = 8;
    std::vector<std::uint8_t> brisaLong(224, 0);
    // 0xFF is more than a 224-byte record holds, so the length cut keeps everything.
    brisaLong[1] = 0xFF;  // claims more than the record holds

    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* data;
        int mode;
        std::size_t kept;
    };
    const Case cases[] = {
        {"walk file", &velk, kCutWalkFile, 11},
        {"walk folder", &velk, kCutWalkFolder, 11},
        {"walk quill", &velk, kCutWalkQuill, 11},
        {"no terminator at a boundary", &noBoundary, kCutWalkFile, 0},
        {"zero only inside events", &zeroInsideEvent, kCutWalkFolder, 0},
        {"length", &brisa, kCutByLength, 10},
        {"length beyond the record", &brisaLong, kCutByLength, 224},
        {"keep all", &velk, kCutKeepAll, 224},
        {"unknown mode keeps all", &velk, 4, 224},
    };
    for (const Case& c : cases) {
        MacroRecord r;
        r.data = *c.data;
        CutAtTerminator(r, c.mode);
        EXPECT_EQ(r.data.size(), c.kept) << c.what;
        // What is kept must be an unchanged prefix of the input.
        EXPECT_TRUE(std::equal(r.data.begin(), r.data.end(), c.data->begin())) << c.what;
    }
    MacroRecord tiny;
    tiny.data = Bytes({0x05});
    // A record too short to reach a length byte is emptied by the length cut.
    CutAtTerminator(tiny, kCutByLength);
    EXPECT_TRUE(tiny.data.empty());
}

}  // namespace
}  // namespace halvren::macro
