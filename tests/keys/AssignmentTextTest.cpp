/*
 * Checks how AssignmentText turns one button assignment (a type byte and up to three parameter
 * bytes) into display text for each mouse family, along with the helpers that build and decode
 * those assignments. Each call gets a context made of the text lookup, a sink over a fake profile
 * model, a macro name table and a device macro name cache. Some assignment types also write back
 * into the model: recoil presets store param3, and rapid fire updates one fire slot. The tests
 * read the model and the counted device reads after each call, so a test's result depends on the
 * order of its calls.
 */
#include "keys/AssignmentText.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyTestHelpers.h"
#include "TestTexts.h"

namespace halvren::keys {
namespace {

using testing::A;
using testing::T;
using testing::TestTexts;

// Builds the failure message for a case. The names array is indexed by the family's enum value, so
// its five entries must follow MouseFamily's order. An example message is "Velk {2, 0x01, 0x00,
// 0x04}".
std::string Describe(MouseFamily f, const ButtonAssignment& a) {
    static const char* const names[] = {"Velk", "Dorn", "Quill", "Brisa", "Brisa_Driver"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s {%u, 0x%02X, 0x%02X, 0x%02X}", names[static_cast<int>(f)],
                  a.type, a.param1, a.param2, a.param3);
    return buf;
}

// The parts of a mouse profile model that the texts write, shaped like the real models.
struct FirePreset {
    std::uint32_t countIndex = 0;
    std::uint32_t interval = 0;
    std::uint8_t continuous = 0;
};
// Three fire slots plus the recoil value that recoil assignments overwrite with their param3.
struct FakeModel {
    std::array<FirePreset, 3> firePresets{};
    std::uint8_t recoilParam = 0;
};

// Device reads of the three-byte families, counted.
class FakeDeviceMacros final : public DeviceMacroReader {
public:
    // Counts every call per id, including misses, so a test can tell a cache hit from a device
    // read. Returning nullopt for ids missing from onDevice is how a failed read looks to the
    // cache.
    std::optional<std::wstring> ReadMacroName(std::uint16_t id) override {
        ++reads[id];
        auto it = onDevice.find(id);
        if (it == onDevice.end()) return std::nullopt;
        return it->second;
    }
    // Names the fake device holds, keyed by the macro id that param1 and param2 form.
    std::map<std::uint16_t, std::wstring> onDevice;
    // Number of ReadMacroName calls per id. It grows on both hits and misses.
    std::map<std::uint16_t, int> reads;
};

// Shared fixture; every Text call writes into the same model and cache, so within a test the later
// cases see the earlier ones' effects.
class KeysAssignmentTextTest : public ::testing::Test {
protected:
    // English is selected so key names use the standard layout. Macro ids are param1 as the high
    // byte and param2 as the low byte, so A(16, 1, 0x31) looks up 0x0131, "Burst". Some ids are
    // another family's built-in macro, and 0x0200 is listed twice to test list order. 0x0200 is
    // also on the device, to show that the list wins.
    KeysAssignmentTextTest() {
        texts.SelectEnglish();
        macroList.Add(0x0710, L"Listed under the Velk built-in id");
        macroList.Add(0x0131, L"Burst");
        macroList.Add(0x0130, L"Dorn thirty");
        macroList.Add(0x06A0, L"Velk six-A0");
        macroList.Add(0x0200, L"First of two");
        macroList.Add(0x0200, L"Second of two");
        macroList.Add(0x0121, L"Short");
        device.onDevice[0x014B] = L"From the device";
        device.onDevice[0x0200] = L"Device copy";
        device.onDevice[0x0300] = L"Only on the device";
        // Without a reader, cache misses could not reach the fake device and the read counts would
        // stay empty.
        cache.SetReader(&device);
    }

    // Builds a fresh context on each call, but it points at the fixture's members, so model writes
    // and cache entries persist between calls.
    std::wstring Text(MouseFamily f, const ButtonAssignment& a) {
        AssignmentTextContext c{texts.lookup, &sink, &macroList, &cache};
        return AssignmentText(f, a, c);
    }

    TestTexts texts;
    FakeModel model;
    // Wraps model by reference, so the writes AssignmentText makes through the sink show up in
    // model.
    ProfileModelSink<FakeModel> sink{model};
    MacroNameTable macroList;
    FakeDeviceMacros device;
    DeviceMacroNameCache cache;
};

// One expected text: T(n) stands for text number n from the lookup, and L"" means nothing is
// shown.
struct TextCase {
    MouseFamily family;
    ButtonAssignment a;
    std::wstring text;
};

constexpr MouseFamily kVelk = MouseFamily::Velk;
constexpr MouseFamily kDorn = MouseFamily::Dorn;
constexpr MouseFamily kQuill = MouseFamily::Quill;
constexpr MouseFamily kBrisa = MouseFamily::Brisa;
constexpr MouseFamily kDriver = MouseFamily::Brisa_Driver;

TEST_F(KeysAssignmentTextTest, FourByteFamilies) {
    // The worked key cases: in A(2, 1, 0, 0x04), param1 holds modifier bits (1 is Ctrl) and param2
    // and param3 hold key usages (0x04 is A), giving "Ctrl+A". Usage 0x32 has no name and drops
    // out. Win with usage 7 alone shows text 99 in each four-byte family, while adding a second
    // key (0x05) spells it out as "Win+D+B". Consumer cases join param1 and param2 into one code,
    // so A(3, 0, 0xB5) is code 0x00B5.
    const TextCase cases[] = {
        // No function ignores its parameters.
        {kVelk, A(0), T(95)}, {kDorn, A(0, 5, 6, 7), T(95)},
        // Mouse buttons; param3 is the press mode and does not change the text.
        {kVelk, A(1, 1), T(54)}, {kQuill, A(1, 16, 0, 2), T(78)}, {kVelk, A(1, 8), T(79)},
        {kVelk, A(1, 3), L""}, {kVelk, A(1, 0), L""},
        // Keys.
        {kVelk, A(2, 1, 0, 0x04), L"Ctrl+A"},
        {kVelk, A(2, 0, 0x04, 0x05), L"A+B"},
        {kVelk, A(2, 3, 0x04, 0x05), L"Ctrl+Shift+A+B"},
        {kVelk, A(2, 0, 0, 0x04), L"A"},
        {kVelk, A(2, 2, 0, 0), L"Shift"},
        {kVelk, A(2, 8, 7, 0), T(99)}, {kDorn, A(2, 8, 7, 0), T(99)}, {kQuill, A(2, 8, 7, 0), T(99)},
        {kVelk, A(2, 8, 7, 0x05), L"Win+D+B"},
        {kVelk, A(2, 9, 7, 0), L"Ctrl+Win+D"},
        {kVelk, A(2, 8, 0, 7), L"Win+D"},
        {kVelk, A(2, 0, 0, 0), L""},
        {kVelk, A(2, 0, 0x32, 0x32), L""},
        {kVelk, A(2, 1, 0x32, 0), L"Ctrl"},
        {kVelk, A(2, 4, 0, 0x32), L"Alt"},
        {kVelk, A(2, 0x0F, 0x2C, 0), L"Ctrl+Shift+Alt+Win+Space bar"},
        {kVelk, A(2, 0, 0x81, 0x04), L"Left Ctrl+A"},
        // Consumer codes by param1:param2.
        {kVelk, A(3, 0, 0xB5), T(19)}, {kDorn, A(3, 0, 0xEA), T(25)}, {kQuill, A(3, 1, 0x8A), T(27)},
        {kVelk, A(3, 1, 0x94), T(29)}, {kVelk, A(3, 2, 0x21), T(30)}, {kVelk, A(3, 2, 0x2A), T(36)},
        {kVelk, A(3, 0, 0x8A), L""}, {kVelk, A(3, 1, 0xB5), L""}, {kVelk, A(3, 3, 0x21), L""},
        // Firmware functions known by number.
        {kVelk, A(4, 1), T(119)}, {kVelk, A(4, 2), T(120)}, {kVelk, A(4, 3), T(121)},
        {kVelk, A(4, 0), L""}, {kVelk, A(4, 4), L""},
        {kVelk, A(5), T(93)}, {kVelk, A(5, 9, 9, 9), T(93)},
        {kVelk, A(7, 0x80), T(115)}, {kVelk, A(7, 0x81), T(116)}, {kVelk, A(7, 0x82), T(127)},
        {kVelk, A(7, 0xF1), T(116)}, {kVelk, A(7, 0x00), L""}, {kVelk, A(7, 0x83), L""},
        {kVelk, A(8, 0), T(92)}, {kVelk, A(8, 1), T(129)}, {kVelk, A(8, 2), L""},
        {kVelk, A(9, 0), T(89)}, {kVelk, A(9, 1, 0, 1), T(90)}, {kQuill, A(9, 2, 0, 3), T(91)},
        {kVelk, A(9, 3), L""},
        {kVelk, A(10, 0), T(125)}, {kVelk, A(10, 1), T(126)}, {kVelk, A(10, 2), L""},
        {kVelk, A(12), T(128)}, {kVelk, A(14), T(94)}, {kDorn, A(14, 1, 2, 3), T(94)},
        // Types without a function.
        {kVelk, A(13), L""}, {kVelk, A(15), L""}, {kVelk, A(17), L""}, {kVelk, A(0xFF), L""},
    };
    // Streaming Describe names the failing row, since all cases share one assertion.
    for (const auto& c : cases) EXPECT_EQ(Text(c.family, c.a), c.text) << Describe(c.family, c.a);
}

TEST_F(KeysAssignmentTextTest, RecoilPresetTextsDifferPerFamily) {
    // param1's low nibble is the first recoil record, and bit 0x10 does not change the text (A(11,
    // 16, 1) reads like A(11, 0, 1)). Each family maps records to presets its own way. Only Quill
    // knows 0x8F, and records 8 and up (without the 0x10 bit), as well as bits 0x20 and 0x80, show
    // nothing.
    const TextCase cases[] = {
        {kVelk, A(11, 0, 1), T(100)},   {kVelk, A(11, 16, 1), T(100)}, {kDorn, A(11, 16), T(100)},
        {kQuill, A(11, 1), T(101)},     {kVelk, A(11, 17), T(101)},    {kVelk, A(11, 4), T(104)},
        {kVelk, A(11, 5, 2), T(105)},   {kDorn, A(11, 21), T(105)},    {kQuill, A(11, 5), T(105)},
        // The 762mm preset: Velk has it at record 6 or 7, Dorn at 7, Quill at 6.
        {kVelk, A(11, 6, 1), T(106)},   {kVelk, A(11, 7, 3), T(106)},
        {kVelk, A(11, 22), T(106)},     {kVelk, A(11, 23), T(106)},
        {kDorn, A(11, 6, 1), L""},      {kDorn, A(11, 22), L""},
        {kDorn, A(11, 7, 3), T(106)},   {kDorn, A(11, 23), T(106)},
        {kQuill, A(11, 6), T(106)},     {kQuill, A(11, 22), T(106)},
        {kQuill, A(11, 7), L""},        {kQuill, A(11, 23), L""},
        {kQuill, A(11, 0x8F), T(131)},  {kVelk, A(11, 0x8F), L""},     {kDorn, A(11, 0x8F), L""},
        // Outside every family's list.
        {kVelk, A(11, 8), L""},         {kVelk, A(11, 0x20), L""},     {kVelk, A(11, 0x80), L""},
        {kQuill, A(11, 0x9F), L""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.family, c.a), c.text) << Describe(c.family, c.a);
}

TEST_F(KeysAssignmentTextTest, EveryRecoilTextShownSetsRecoilParamLastOneWins) {
    // Every type-11 call stores param3 in recoilParam, even when no text is shown, and the last
    // call wins. The checks after the loop show that type 2 and type 12, four-byte or three-byte,
    // leave the value at 0x66.
    const TextCase sequence[] = {
        {kVelk, A(11, 0, 1, 0x33), T(100)},
        {kVelk, A(11, 6, 1, 0x44), T(106)},
        {kDorn, A(11, 6, 1, 0x55), L""},  // shows nothing, still sets
        {kQuill, A(11, 0x8F, 1, 0x00), T(131)},
        {kVelk, A(11, 0x70, 1, 0x66), L""},
    };
    for (const auto& c : sequence) {
        EXPECT_EQ(Text(c.family, c.a), c.text) << Describe(c.family, c.a);
        EXPECT_EQ(model.recoilParam, c.a.param3) << Describe(c.family, c.a);
    }
    // Other types and the three-byte recoil type leave it alone.
    Text(kVelk, A(2, 1, 0, 4));
    Text(kVelk, A(12, 0, 0, 9));
    Text(kBrisa, A(12, 1, 0, 9));
    EXPECT_EQ(model.recoilParam, 0x66);
}

TEST_F(KeysAssignmentTextTest, BuiltInLeftButtonMacroAndMacroNames) {
    // The macro id is param1 high and param2 low. Each family has its own built-in left-button ids
    // (Velk 0x0710 and 0x0122, Dorn 0x06A0, Quill 0x0130), and these show text 130 whatever param3
    // is. The same id is an ordinary list lookup in another family. Ids 0x0300 and 0x014B exist
    // only on the device, and four-byte families never consult the cache, so both show nothing.
    const TextCase cases[] = {
        // Built-in left-button macro, whatever the list holds and whatever param3 is.
        {kVelk, A(16, 7, 0x10, 0), T(130)}, {kVelk, A(16, 7, 0x10, 0x99), T(130)},
        {kVelk, A(16, 1, 0x22), T(130)},    {kDorn, A(16, 6, 0xA0), T(130)},
        {kQuill, A(16, 1, 0x30, 5), T(130)},
        // Another family's built-in id is an ordinary macro id.
        {kVelk, A(16, 6, 0xA0), L"Velk six-A0"}, {kDorn, A(16, 1, 0x30), L"Dorn thirty"},
        {kQuill, A(16, 1, 0x31, 7), L"Burst"},   {kQuill, A(16, 7, 0x10), L"Listed under the Velk built-in id"},
        // List order decides between equal ids.
        {kVelk, A(16, 2, 0x00), L"First of two"},
        // Four-byte families never ask the device.
        {kVelk, A(16, 3, 0x00), L""}, {kDorn, A(16, 1, 0x4B), L""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.family, c.a), c.text) << Describe(c.family, c.a);
    // Proves that no four-byte case above reached the device reader.
    EXPECT_TRUE(device.reads.empty());
}

TEST_F(KeysAssignmentTextTest, MacroTextWithoutSourcesIsEmpty) {
    // A context with only a lookup has no list, cache or sink. Macro names then come out empty,
    // the built-in macro still shows text 130, and rapid fire has no slots to match, so it shows
    // nothing.
    AssignmentTextContext bare{texts.lookup};
    EXPECT_EQ(AssignmentText(kVelk, A(16, 1, 0x31), bare), L"");
    EXPECT_EQ(AssignmentText(kBrisa, A(6, 1, 0x21), bare), L"");
    EXPECT_EQ(AssignmentText(kVelk, A(16, 7, 0x10), bare), T(130));
    EXPECT_EQ(AssignmentText(kVelk, A(6, 0x13, 0, 50), bare), L"");
}

TEST_F(KeysAssignmentTextTest, BytesOneByOneReadLikeTheRecord) {
    AssignmentTextContext c{texts.lookup, &sink, &macroList, &cache};
    // The byte-by-byte overload behaves like the record form, side effect included: recoilParam
    // takes 0x21.
    EXPECT_EQ(AssignmentText(kQuill, 11, 0x8F, 1, 0x21, c), T(131));
    EXPECT_EQ(model.recoilParam, 0x21);
    EXPECT_EQ(AssignmentText(kVelk, 2, 8, 7, 5, c), L"Win+D+B");
    // Brisa is a three-byte family, so the fourth byte 5 is ignored and the Win+D case falls back
    // to text 99.
    EXPECT_EQ(AssignmentText(kBrisa, 2, 8, 7, 5, c), T(99));
}

// --- rapid fire --------------------------------------------------------------------------------

TEST_F(KeysAssignmentTextTest, RapidFireWritesTheMatchingSlotBack) {
    // param1's low nibble is the count index looked up in the slots, and the lowest matching slot
    // is chosen. Its text is T(122 + slot index). The interval is param2 high and param3 low, so
    // 0x01, 0x00 gives 256. High nibble 1 writes continuous 0, while 0, 3 and 9 write 1. An
    // interval of 0 writes 0 to every matching slot's interval, leaves continuous alone and shows
    // nothing. With no matching slot, nothing is written.
    struct Case {
        const char* what;
        std::array<std::uint32_t, 3> counts;
        ButtonAssignment a;
        std::wstring text;
        std::array<std::uint32_t, 3> intervals;    // after
        std::array<std::uint8_t, 3> continuous;    // after
    };
    // Sentinels: a slot still holding 999 and 7 after the call was not touched.
    constexpr std::uint32_t kOld = 999;  // interval before
    constexpr std::uint8_t kC = 7;       // continuous before
    const Case cases[] = {
        {"slot 2, not continuous", {2, 5, 7}, A(6, 0x15, 0x01, 0x00), T(123), {kOld, 256, kOld}, {kC, 0, kC}},
        {"slot 2, continuous", {2, 5, 7}, A(6, 0x95, 0x00, 100), T(123), {kOld, 100, kOld}, {kC, 1, kC}},
        {"slot 3, largest interval", {0, 1, 2}, A(6, 0x12, 0x10, 0x00), T(124), {kOld, kOld, 4096}, {kC, kC, 0}},
        {"slot 1", {4, 5, 6}, A(6, 0x14, 0x00, 0x01), T(122), {1, kOld, kOld}, {0, kC, kC}},
        {"equal counts resolve to the lower slot", {3, 3, 3}, A(6, 0x93, 0, 50), T(122), {50, kOld, kOld}, {1, kC, kC}},
        {"equal counts from the second slot", {1, 3, 3}, A(6, 0x13, 0, 50), T(123), {kOld, 50, kOld}, {kC, 0, kC}},
        {"interval 0 sets every matching slot and shows nothing", {3, 3, 4}, A(6, 0x13, 0, 0), L"", {0, 0, kOld}, {kC, kC, kC}},
        {"interval 0 on one matching slot", {1, 2, 3}, A(6, 0x93, 0, 0), L"", {kOld, kOld, 0}, {kC, kC, kC}},
        {"no slot with that count", {1, 2, 3}, A(6, 0x19, 0, 10), L"", {kOld, kOld, kOld}, {kC, kC, kC}},
        {"high nibble 0 counts as continuous", {0, 5, 7}, A(6, 0x05, 0, 10), T(123), {kOld, 10, kOld}, {kC, 1, kC}},
        {"high nibble 3 counts as continuous", {0, 5, 7}, A(6, 0x35, 0, 10), T(123), {kOld, 10, kOld}, {kC, 1, kC}},
    };
    for (const auto& c : cases) {
        // Resets all three slots before each case, because the previous case's writes persist in
        // the shared model.
        for (int s = 0; s < 3; ++s) model.firePresets[s] = {c.counts[s], kOld, kC};
        EXPECT_EQ(Text(kVelk, c.a), c.text) << c.what;
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(model.firePresets[s].countIndex, c.counts[s]) << c.what << " slot " << s + 1;
            EXPECT_EQ(model.firePresets[s].interval, c.intervals[s]) << c.what << " slot " << s + 1;
            EXPECT_EQ(model.firePresets[s].continuous, c.continuous[s]) << c.what << " slot " << s + 1;
        }
    }
}

TEST_F(KeysAssignmentTextTest, RapidFireAssignmentRoundTripsThroughTheText) {
    // Counts 2, 9 and 15 are placed so each case matches exactly one slot, in order 0, 1, 2.
    model.firePresets = {FirePreset{2, 0, 0}, FirePreset{9, 0, 0}, FirePreset{15, 0, 0}};
    struct Case {
        std::uint32_t count;
        std::uint32_t interval;
        bool continuous;
        int slot;
    };
    const Case cases[] = {{2, 300, true, 0}, {9, 4096, false, 1}, {15, 1, true, 2}};
    for (const auto& c : cases) {
        // The built assignment carries the count, interval and continuous flag. The 0x10 bit in
        // param1 is set whether or not continuous is set, and Dorn must read it back into the same
        // slot.
        const ButtonAssignment a = RapidFireAssignment(c.count, c.interval, c.continuous);
        EXPECT_EQ(a.type, fn4::kRapidFire);
        EXPECT_EQ(a.param1 & 0x10, 0x10);
        EXPECT_EQ(Text(kDorn, a), T(122 + c.slot));
        EXPECT_EQ(model.firePresets[c.slot].interval, c.interval);
        EXPECT_EQ(model.firePresets[c.slot].continuous, c.continuous ? 1 : 0);
    }
}

TEST_F(KeysAssignmentTextTest, RecoilAssignmentNamesFirstRecordAndCountAndShowsItsPreset) {
    // RecoilAssignment puts the preset's first record in param1's low nibble, adds 0x10 when
    // keepLeft is set, and puts the record count in param2, or 1 when firstOnly is set. For
    // example, preset 6 of 10 records spans records 7 to 9, giving 0x07 and 3. With 7 records,
    // preset 6 is record 6 alone, giving 0x16 with keepLeft.
    struct Case {
        MouseFamily family;
        int preset;
        int records;
        bool firstOnly;
        bool keepLeft;
        std::uint8_t param1;
        std::uint8_t param2;
        int text;
    };
    const Case cases[] = {
        {kVelk, 0, 10, false, false, 0x00, 1, 100},
        {kVelk, 0, 10, false, true, 0x10, 1, 100},
        {kVelk, 5, 10, false, false, 0x05, 2, 105},
        {kVelk, 5, 10, true, true, 0x15, 1, 105},
        {kVelk, 6, 10, false, false, 0x07, 3, 106},
        {kVelk, 6, 10, true, false, 0x07, 1, 106},
        {kVelk, 6, 7, false, true, 0x16, 1, 106},
        {kDorn, 6, 10, false, true, 0x17, 3, 106},
        {kQuill, 6, 7, false, false, 0x06, 1, 106},
        {kQuill, 3, 7, false, true, 0x13, 1, 103},
    };
    for (const auto& c : cases) {
        const auto a = RecoilAssignment(c.preset, c.records, c.firstOnly, c.keepLeft, 0x5A);
        ASSERT_TRUE(a.has_value()) << c.preset;
        EXPECT_EQ(a->type, fn4::kRecoilPreset);
        EXPECT_EQ(a->param1, c.param1) << c.preset << "/" << c.records;
        EXPECT_EQ(a->param2, c.param2) << c.preset << "/" << c.records;
        EXPECT_EQ(a->param3, 0x5A);
        // Cleared first, so finding 0x5A afterwards proves that this call wrote it.
        model.recoilParam = 0;
        EXPECT_EQ(Text(c.family, *a), T(c.text)) << Describe(c.family, *a);
        EXPECT_EQ(model.recoilParam, 0x5A);
    }
    // Preset 7 is outside the presets of 10 records, and 9 is not an accepted record count, so
    // both give no assignment.
    EXPECT_FALSE(RecoilAssignment(7, 10, false, false, 0).has_value());
    EXPECT_FALSE(RecoilAssignment(0, 9, false, false, 0).has_value());
}

// --- three-byte families -----------------------------------------------------------------------

TEST_F(KeysAssignmentTextTest, ThreeByteFamilies) {
    for (MouseFamily f : {kBrisa, kDriver}) {
        // The three-byte families share one table, and the type numbers differ from the four-byte
        // ones (type 5 shows text 89 here). Recoil is type 12 with param1 1 to 10: 6 and 7 both
        // show text 105, 8 to 10 show text 106, and 0 and 11 or more show nothing. The built-in id
        // 0x00F0 shows text 97 under macro types 6 and 14, but type 16 is not a macro type and
        // shows text 94.
        const TextCase cases[] = {
            {f, A(0, 1, 0), T(95)},
            {f, A(1, 2, 0), T(55)}, {f, A(1, 16, 0), T(78)}, {f, A(1, 5, 0), L""},
            {f, A(2, 1, 0x04), L"Ctrl+A"}, {f, A(2, 0, 0x05), L"B"}, {f, A(2, 2, 0), L"Shift"},
            {f, A(2, 8, 7), T(99)}, {f, A(2, 8, 7, 0x05), T(99)},  // param3 is not stored
            {f, A(2, 9, 7), L"Ctrl+Win+D"}, {f, A(2, 0, 0), L""}, {f, A(2, 0x0A, 0x32), L"Shift+Win"},
            {f, A(3, 0, 0xCD), T(22)}, {f, A(3, 2, 0x27), T(35)}, {f, A(3, 0, 0x21), L""},
            {f, A(4, 1), L""},
            {f, A(5), T(89)}, {f, A(7), T(90)}, {f, A(8, 4, 4), T(91)}, {f, A(9), T(92)},
            {f, A(10), T(93)}, {f, A(11), L""},
            {f, A(12, 0), L""}, {f, A(12, 1), T(100)}, {f, A(12, 5), T(104)},
            {f, A(12, 6), T(105)}, {f, A(12, 7), T(105)}, {f, A(12, 8), T(106)},
            {f, A(12, 10), T(106)}, {f, A(12, 11), L""}, {f, A(12, 17), L""},
            {f, A(13), T(98)}, {f, A(15), T(96)}, {f, A(16), T(94)}, {f, A(17), L""},
            // Built-in macro of the three-byte families, in both macro types.
            {f, A(6, 0, 0xF0), T(97)}, {f, A(14, 0, 0xF0), T(97)}, {f, A(16, 0, 0xF0), T(94)},
        };
        for (const auto& c : cases) EXPECT_EQ(Text(c.family, c.a), c.text) << Describe(c.family, c.a);
    }
}

TEST_F(KeysAssignmentTextTest, ThreeByteMacrosComeFromTheListThenTheDeviceCache) {
    // Listed ids resolve from the macro table without touching the device.
    EXPECT_EQ(Text(kBrisa, A(6, 0x01, 0x21)), L"Short");
    EXPECT_EQ(Text(kBrisa, A(6, 0x02, 0x00)), L"First of two");  // list before the device
    EXPECT_TRUE(device.reads.empty());

    // Type 14 is also a macro type. Brisa and Brisa_Driver share the cache, so the second lookup
    // of 0x014B is a cache hit.
    EXPECT_EQ(Text(kBrisa, A(14, 0x01, 0x4B)), L"From the device");
    EXPECT_EQ(Text(kDriver, A(6, 0x01, 0x4B)), L"From the device");
    EXPECT_EQ(device.reads[0x014B], 1);  // kept after the first read
    EXPECT_EQ(cache.Size(), 1u);

    EXPECT_EQ(Text(kBrisa, A(6, 0x04, 0x00)), L"");
    EXPECT_EQ(Text(kBrisa, A(6, 0x04, 0x00)), L"");
    EXPECT_EQ(device.reads[0x0400], 2);  // a failed read is not kept

    // Clear drops cached names, so the next lookup reads the device again.
    cache.Clear();
    EXPECT_EQ(Text(kBrisa, A(6, 0x01, 0x4B)), L"From the device");
    EXPECT_EQ(device.reads[0x014B], 2);

    // Remember stores a name without a device read. Forget removes it, so the next lookup falls
    // through to the device, which here has no such id.
    cache.Remember(0x0500, L"Just written");
    EXPECT_EQ(Text(kBrisa, A(14, 0x05, 0x00)), L"Just written");
    EXPECT_EQ(device.reads.count(0x0500), 0u);
    cache.Forget(0x0500);
    EXPECT_EQ(Text(kBrisa, A(14, 0x05, 0x00)), L"");
    EXPECT_EQ(device.reads[0x0500], 1);
}

TEST_F(KeysAssignmentTextTest, ThreeByteTypesLeaveTheFireSlotsAlone) {
    // Type 6 is rapid fire in four-byte families but a macro in three-byte ones, so these calls
    // must not write the fire slots even though slot 0's count 3 would match.
    model.firePresets = {FirePreset{3, 11, 0}, FirePreset{4, 22, 0}, FirePreset{5, 33, 0}};
    Text(kBrisa, A(6, 0x13, 0x01));
    Text(kDriver, A(6, 0x93, 0x02));
    EXPECT_EQ(model.firePresets[0].interval, 11u);
    EXPECT_EQ(model.firePresets[0].continuous, 0);
}

TEST_F(KeysAssignmentTextTest, KeyNamesFollowTheFrenchRule) {
    // Key names follow the lookup's selection at the time of each call: in French, usage 0x14
    // reads "A" and 0x04 reads "Q".
    texts.SelectFrench();
    EXPECT_EQ(Text(kVelk, A(2, 1, 0, 0x14)), L"Ctrl+A");
    EXPECT_EQ(Text(kVelk, A(2, 0, 0x04, 0x1A)), L"Q+Z");
    EXPECT_EQ(Text(kBrisa, A(2, 0, 0x04)), L"Q");
    texts.SelectEnglish();
    EXPECT_EQ(Text(kVelk, A(2, 1, 0, 0x14)), L"Ctrl+Q");
    EXPECT_EQ(Text(kBrisa, A(2, 0, 0x04)), L"A");
}

// --- adapters ----------------------------------------------------------------------------------

TEST(KeysMacroListNames, SearchesRecordsInListOrderByMacroId) {
    // The adapter searches any list of records that have name and macroId, in list order, and
    // returns the first match. A macroId of -1 does not match 0xFFFF even though its low 16 bits
    // are all ones.
    struct Record {
        std::wstring name;
        int macroId;
    };
    const std::vector<Record> records = {
        {L"Not on device", -1}, {L"Alpha", 0x0102}, {L"Beta", 0x0102}, {L"Gamma", 0xFFFF}};
    MacroListNames<std::vector<Record>> source(records);
    EXPECT_EQ(source.FindMacroName(0x0102), std::optional<std::wstring>(L"Alpha"));
    EXPECT_EQ(source.FindMacroName(0xFFFF), std::optional<std::wstring>(L"Gamma"));
    EXPECT_EQ(source.FindMacroName(0x0103), std::nullopt);

    // Lists that own their records through pointers, with an empty entry among them.
    std::vector<std::unique_ptr<Record>> owned;
    // A null entry in a pointer list is skipped rather than read, and the search goes on to the
    // first real match.
    owned.push_back(nullptr);
    owned.push_back(std::make_unique<Record>(Record{L"Owned", 0x0300}));
    owned.push_back(std::make_unique<Record>(Record{L"Owned twice", 0x0300}));
    MacroListNames<std::vector<std::unique_ptr<Record>>> ownedSource(owned);
    EXPECT_EQ(ownedSource.FindMacroName(0x0300), std::optional<std::wstring>(L"Owned"));
    EXPECT_EQ(ownedSource.FindMacroName(0x0301), std::nullopt);
}

TEST(KeysRecoilPresetTextNumber, SharedWithTheDialogs) {
    // Velk 0x17 is record 7 with the 0x10 bit and maps to text 106. Dorn's record 6 has no text,
    // so it gives 0. Brisa uses its own 1-to-10 numbering. ThreeByteMacroType maps 1 to the second
    // macro kind and other values to the ordinary one.
    EXPECT_EQ(RecoilPresetTextNumber(MouseFamily::Velk, 0x17), 106);
    EXPECT_EQ(RecoilPresetTextNumber(MouseFamily::Dorn, 0x16), 0);
    EXPECT_EQ(RecoilPresetTextNumber(MouseFamily::Brisa, 9), 106);
    EXPECT_EQ(RecoilPresetTextNumber(MouseFamily::Brisa, 0x11), 0);
    EXPECT_TRUE(IsBuiltinMacro(MouseFamily::Quill, 1, 0x30));
    EXPECT_FALSE(IsBuiltinMacro(MouseFamily::Quill, 1, 0x31));
    EXPECT_EQ(ThreeByteMacroType(1), fn3::kMacroSecondKind);
    EXPECT_EQ(ThreeByteMacroType(0), fn3::kMacro);
    EXPECT_EQ(ThreeByteMacroType(2), fn3::kMacro);
}

}  // namespace
}  // namespace halvren::keys
