/*
 * Checks how macro libraries, single macro files and group folders are read from disk and written
 * back. Record builds one fixed-size record with AppendMacroRecord, and Concat joins records, so
 * tests can assemble files byte by byte. The fixture creates a scratch macro folder and a program
 * folder and points MacroPaths at them. Lookups by plain name try the macro folder first and fall
 * back to the program folder, and default groups are copied from the program side into the macro
 * folder. Write tests check that failures leave existing files whole and that names cannot leave
 * their folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MacroTestSupport.h"
#include "macro/MacroCodec.h"
#include "macro/MacroFiles.h"
#include "macro/MacroText.h"

namespace fs = std::filesystem;

namespace halvren::macro {
namespace {

using test::Bytes;
using test::ReadAll;
using test::WriteAll;

// A short macro used as data for every family in these tests; its 11 bytes are what the cutting
// rules keep for Velk, Quill and Dorn.
const auto kVelkExample = Bytes({0xFD, 0x03, 0x82, 0x04, 0xFE, 0x00, 0x32, 0x02, 0x04, 0xFC, 0x00});

// One record as it lies in a file.
std::vector<std::uint8_t> Record(MacroFamily family, std::wstring_view name, const std::vector<std::uint8_t>& data) {
    MacroRecord r;
    r.name = name;
    r.data = data;
    std::vector<std::uint8_t> out;
    // AppendMacroRecord takes the name size before the data size, while SaveLibraryFile takes the
    // data size first. For Velk that is 16 name bytes and 224 data bytes, 240 per record.
    AppendMacroRecord(out, r, FormatOf(family).nameBytes, FormatOf(family).dataBytes);
    return out;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class MacroFilesTest : public ::testing::Test {
protected:
    // Places the macro folder under a scratch "Local" folder, next to a program folder that also
    // serves as the default group root; an ASSERT in SetUp stops the test if the scratch folder
    // could not be made.
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        paths_.base = scratch_.path() / "Local" / "Norvela_MacroBin";
        paths_.programFolder = scratch_.path() / "Program";
        paths_.defaultGroupsRoot = scratch_.path() / "Program";
        fs::create_directories(paths_.base);
        fs::create_directories(paths_.programFolder);
    }
    const fs::path& root() const { return scratch_.path(); }

    test::ScratchFolder scratch_;
    MacroPaths paths_;
};

// ---- reading ----

TEST_F(MacroFilesTest, VelkFileOf480BytesWithAnEmptySecondNameLoadsOneMacro) {
    // Two 240-byte Velk slots: the first holds "Copy", and the second is all zeros, so its empty
    // name marks no macro and only one record loads.
    const auto file = Concat({Record(MacroFamily::Velk, L"Copy", kVelkExample),
                              std::vector<std::uint8_t>(240, 0)});
    ASSERT_EQ(file.size(), 480u);
    WriteAll(paths_.base / "MacroMouseVelkData.hex", file);

    MacroLibrary lib(MacroFamily::Velk);
    // With false, the plain file name is looked up through paths_, where the macro folder holds
    // it; a loaded record always gets macroId -1.
    ASSERT_TRUE(LoadLibraryFile(lib, L"MacroMouseVelkData.hex", false, paths_));
    ASSERT_EQ(lib.records.size(), 1u);
    EXPECT_EQ(lib.records[0]->name, L"Copy");
    EXPECT_EQ(lib.records[0]->data, kVelkExample);  // cut after the terminator
    EXPECT_EQ(lib.records[0]->macroId, -1);
}

TEST_F(MacroFilesTest, TrailingPartialRecordIsIgnored) {
    auto file = Record(MacroFamily::Velk, L"A", kVelkExample);
    // 240 bytes of record padded to 250 with 0x77; the ten extra bytes make no whole record and
    // are dropped.
    file.resize(250, 0x77);
    const fs::path path = root() / "250.hex";
    WriteAll(path, file);

    MacroLibrary lib(MacroFamily::Velk);
    ASSERT_TRUE(LoadLibraryFile(lib, WideFromPath(path), true, paths_));
    ASSERT_EQ(lib.records.size(), 1u);
    EXPECT_EQ(lib.records[0]->name, L"A");

    // Shorter than one record: read, but nothing in it.
    WriteAll(path, std::vector<std::uint8_t>(239, 0x41));
    EXPECT_TRUE(LoadLibraryFile(lib, WideFromPath(path), true, paths_));
    EXPECT_TRUE(lib.records.empty());
    MacroList single;
    EXPECT_FALSE(ReadSingleMacro(path, single, 224, 16, kCutWalkFile));
    EXPECT_TRUE(single.empty());
}

TEST_F(MacroFilesTest, LibraryLargerThanTheReadBufferIsReadWholeSoThatASaveKeepsEveryMacro) {
    MacroList records;
    for (int i = 0; i < 900; ++i) {
        records.push_back(std::make_unique<MacroRecord>(MacroRecord{L"M" + std::to_wstring(i), kVelkExample, -1}));
    }
    const fs::path path = paths_.base / "MacroMouseVelkData.hex";
    // 900 records of 240 bytes make 216000 bytes, checked to exceed kMacroReadBufferBytes. A load
    // that stopped at one buffer would lose records, and the second save would shrink the file.
    ASSERT_TRUE(SaveLibraryFile(records, path, 224, 16));
    ASSERT_GT(fs::file_size(path), kMacroReadBufferBytes);

    MacroLibrary lib(MacroFamily::Velk);
    ASSERT_TRUE(LoadLibraryFile(lib, L"MacroMouseVelkData.hex", false, paths_));
    ASSERT_EQ(lib.records.size(), 900u);
    EXPECT_EQ(lib.records.back()->name, L"M899");
    ASSERT_TRUE(SaveLibraryFile(lib.records, path, 224, 16));
    EXPECT_EQ(fs::file_size(path), 900u * 240u);
}

TEST_F(MacroFilesTest, ReadingStopsAtTheLimit) {
    const fs::path path = root() / "big.hex";
    std::vector<std::uint8_t> bytes(3 * kMacroReadBufferBytes + 17);
    // The pattern i*7 ties each byte to its position, so a read that skipped or repeated a chunk
    // would fail the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    WriteAll(path, bytes);
    // Limits cover zero, less than a record, exactly one buffer, a point inside the third buffer,
    // the exact size and beyond. Each read returns min(limit, size) bytes from the start, so
    // size+1000 yields the whole file.
    for (std::size_t limit : {std::size_t{0}, std::size_t{239}, kMacroReadBufferBytes, 2 * kMacroReadBufferBytes + 5,
                              bytes.size(), bytes.size() + 1000}) {
        const auto read = ReadMacroFile(path, limit);
        ASSERT_TRUE(read.has_value());
        const std::size_t expected = std::min(limit, bytes.size());
        ASSERT_EQ(read->size(), expected) << limit;
        EXPECT_TRUE(std::equal(read->begin(), read->end(), bytes.begin())) << limit;
    }
}

TEST_F(MacroFilesTest, NamesThatFillTheFieldAndDataWithoutTerminatorAtABoundary) {
    std::vector<std::uint8_t> broken(224, 0x82);  // 2-byte steps run off the end: no terminator
    // "Exactly8" has eight characters, which fill a 16-byte UTF-16 name field with no room for a
    // terminator, and must still read back whole.
    const auto file = Concat({Record(MacroFamily::Velk, L"Exactly8", kVelkExample),
                              Record(MacroFamily::Velk, L"Broken", broken)});
    WriteAll(paths_.base / "MacroMouseVelkData.hex", file);

    MacroLibrary lib(MacroFamily::Velk);
    ASSERT_TRUE(LoadLibraryFile(lib, L"MacroMouseVelkData.hex", false, paths_));
    ASSERT_EQ(lib.records.size(), 2u);
    EXPECT_EQ(lib.records[0]->name, L"Exactly8");
    EXPECT_EQ(lib.records[1]->name, L"Broken");
    EXPECT_TRUE(lib.records[1]->data.empty());  // loads as an empty macro
}

TEST_F(MacroFilesTest, EachFamilyCutsByItsOwnMode) {
    struct Case {
        MacroFamily family;
        std::vector<std::uint8_t> data;
        std::size_t kept;
    };
    // Kept lengths differ per family. Brisa keeps all ten bytes given. Brisa_Driver keeps 2016
    // bytes from five written, so the padding that AppendMacroRecord adds is kept too. Quill and
    // Dorn cut after the 11-byte example, and Tarn keeps 144.
    const Case cases[] = {
        {MacroFamily::Brisa, Bytes({1, 8, 0xFD, 2, 0x82, 4, 2, 4, 0xFC, 0x33}), 10},
        {MacroFamily::Brisa_Driver, Bytes({1, 0, 8, 0xFD, 2}), 2016},
        {MacroFamily::Quill, kVelkExample, 11},
        {MacroFamily::Dorn, kVelkExample, 11},
        {MacroFamily::Tarn, Bytes({0x05, 0x00, 0x06}), 144},
    };
    for (const Case& c : cases) {
        const fs::path path = root() / "cut.hex";
        WriteAll(path, Record(c.family, L"x", c.data));
        MacroLibrary lib(c.family);
        ASSERT_TRUE(LoadLibraryFile(lib, WideFromPath(path), true, paths_));
        ASSERT_EQ(lib.records.size(), 1u);
        EXPECT_EQ(lib.records[0]->data.size(), c.kept) << static_cast<int>(c.family);
    }
}

TEST_F(MacroFilesTest, LibraryFileFallsBackToTheProgramFolderAndAMissingFileChangesNothing) {
    // At first only the program folder has the file, so the load falls back to it.
    WriteAll(paths_.programFolder / "MacroMouseQuillData.hex", Record(MacroFamily::Quill, L"Shipped", kVelkExample));
    MacroLibrary lib(MacroFamily::Quill);
    ASSERT_TRUE(LoadLibraryFile(lib, L"MacroMouseQuillData.hex", false, paths_));
    ASSERT_EQ(lib.records.size(), 1u);
    EXPECT_EQ(lib.records[0]->name, L"Shipped");

    // Once the macro folder has its own copy, that copy wins over the program folder's.
    WriteAll(paths_.base / "MacroMouseQuillData.hex", Record(MacroFamily::Quill, L"Mine", kVelkExample));
    ASSERT_TRUE(LoadLibraryFile(lib, L"MacroMouseQuillData.hex", false, paths_));
    ASSERT_EQ(lib.records.size(), 1u);
    EXPECT_EQ(lib.records[0]->name, L"Mine");

    // Without a macro folder (no temporary folder) the program's copy is still found, and nothing
    // is saved relative to the current directory.
    MacroPaths noBase = paths_;
    noBase.base.clear();
    MacroLibrary shipped(MacroFamily::Quill);
    ASSERT_TRUE(LoadLibraryFile(shipped, L"MacroMouseQuillData.hex", false, noBase));
    ASSERT_EQ(shipped.records.size(), 1u);
    EXPECT_EQ(shipped.records[0]->name, L"Shipped");
    EXPECT_FALSE(SaveLibraryFile(shipped.records, L"MacroMouseQuillData.hex", true, noBase, 488, 16));

    // Every failing load leaves lib as it was: a missing plain name, a missing full path and a
    // folder path each return false, and "Mine" stays loaded.
    EXPECT_FALSE(LoadLibraryFile(lib, L"Missing.hex", false, paths_));
    EXPECT_FALSE(LoadLibraryFile(lib, WideFromPath(root() / "nothing.hex"), true, paths_));
    EXPECT_FALSE(LoadLibraryFile(lib, WideFromPath(root()), true, paths_));  // a folder
    ASSERT_EQ(lib.records.size(), 1u);
    EXPECT_EQ(lib.records[0]->name, L"Mine");
}

// ---- writing ----

TEST_F(MacroFilesTest, SaveAndLoadKeepEveryFamilysRecords) {
    for (MacroFamily family : kMacroFamilies) {
        const MacroFormat& format = FormatOf(family);
        MacroLibrary lib(family);
        // Every family writes three records: a plain name, a name starting with a character
        // outside the Basic Multilingual Plane, and a name longer than any name field.
        for (const std::wstring name : {L"First", L"\U0001F600 smile", L"A name far longer than any field holds"}) {
            auto r = std::make_unique<MacroRecord>();
            r->name = name;
            r->data = EncodeMacro(family, {}, {kLoopCount, 2});
            r->macroId = 7;  // never stored
            lib.records.push_back(std::move(r));
        }
        ASSERT_TRUE(SaveLibraryFile(lib.records, format.libraryFile, true, paths_, format.dataBytes, format.nameBytes));
        const fs::path file = paths_.base / PathFromWide(format.libraryFile);
        // Each record takes exactly recordBytes in the file, whatever its name length.
        EXPECT_EQ(fs::file_size(file), 3 * format.recordBytes);

        MacroLibrary back(family);
        ASSERT_TRUE(LoadLibraryFile(back, format.libraryFile, false, paths_));
        ASSERT_EQ(back.records.size(), 3u) << format.libraryFile.data();
        // Names are cut to nameBytes/2 UTF-16 units. The emoji name is compared as UTF-16 because
        // the emoji takes two units, so the cut counts units, not characters.
        const std::size_t chars = format.nameBytes / 2;
        EXPECT_EQ(back.records[0]->name, L"First");
        EXPECT_EQ(WideToUtf16(back.records[1]->name), WideToUtf16(L"\U0001F600 smile").substr(0, chars));
        EXPECT_EQ(back.records[2]->name, std::wstring(L"A name far longer than any field holds").substr(0, chars));
        for (const auto& r : back.records) {
            // macroId 7 was set before saving but reads back as -1, while the loop mode and count
            // survive.
            EXPECT_EQ(r->macroId, -1);
            EXPECT_EQ(DecodeMacro(family, r->data, keys::MapTextLookup()).loop, (MacroLoop{kLoopCount, 2}));
        }
    }
}

TEST_F(MacroFilesTest, FailedWritesLeaveTheOldFileWholeAndNothingBehind) {
    const fs::path file = paths_.base / "MacroMouseVelkData.hex";
    const auto original = Record(MacroFamily::Velk, L"Old", kVelkExample);
    WriteAll(file, original);
    MacroList records;
    records.push_back(std::make_unique<MacroRecord>(MacroRecord{L"New", kVelkExample, -1}));

    // The aside file cannot be created (a folder is in its place).
    fs::create_directory(paths_.base / "MacroMouseVelkData.hex.saving");
    // Saving goes through an aside file named after the target plus ".saving". With a folder in
    // that place, the save fails and the target keeps its old bytes.
    EXPECT_FALSE(SaveLibraryFile(records, file, 224, 16));
    EXPECT_EQ(ReadAll(file), original);
    // Removes the blocking folder so the later successful save can use the aside name.
    fs::remove(paths_.base / "MacroMouseVelkData.hex.saving");

    // The target is a folder: nothing replaces it, no aside file stays.
    const fs::path folderTarget = paths_.base / "IsAFolder.hex";
    fs::create_directory(folderTarget);
    // Both the library save and the single-macro write refuse a folder target and leave it a
    // folder.
    EXPECT_FALSE(SaveLibraryFile(records, folderTarget, 224, 16));
    EXPECT_FALSE(WriteSingleMacro(*records[0], 224, 16, folderTarget));
    EXPECT_TRUE(fs::is_directory(folderTarget));

    // The folder does not exist.
    EXPECT_FALSE(SaveLibraryFile(records, root() / "no" / "such" / "x.hex", 224, 16));
    // A missing parent folder fails the save, and no part of that path is created.
    EXPECT_FALSE(fs::exists(root() / "no"));

    // A successful save replaces the old content.
    ASSERT_TRUE(SaveLibraryFile(records, file, 224, 16));
    EXPECT_EQ(ReadAll(file), Record(MacroFamily::Velk, L"New", kVelkExample));
    // Counts what remains in the macro folder: only the library and the folder target, showing
    // that no aside file is left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(paths_.base)) ++entries;
    EXPECT_EQ(entries, 2u);  // the library and the folder target, no leftovers
}

TEST_F(MacroFilesTest, SaveInBaseRefusesNamesThatLeaveTheMacroFolder) {
    MacroList records;
    records.push_back(std::make_unique<MacroRecord>(MacroRecord{L"x", kVelkExample, -1}));
    // Relative climbs with either separator, a climb hidden after a sub-folder name, a rooted
    // path, a drive-relative name and an empty name are each refused; none may create a file
    // beside the macro folder.
    for (const std::wstring name : {L"..\\escaped.hex", L"../escaped.hex", L"MacroMouseVelkData\\..\\..\\escaped.hex",
                                     L"\\escaped.hex", L"C:escaped.hex", L""}) {
        EXPECT_FALSE(SaveLibraryFile(records, name, true, paths_, 224, 16)) << WideToUtf8(name);
    }
    EXPECT_FALSE(fs::exists(paths_.base.parent_path() / "escaped.hex"));
    // A sub-folder of base is fine.
    fs::create_directories(paths_.base / "MacroMouseVelkData");
    // A backslash sub-path that stays inside base is accepted once the sub-folder exists.
    EXPECT_TRUE(SaveLibraryFile(records, L"MacroMouseVelkData\\G.hex", true, paths_, 224, 16));
    EXPECT_TRUE(fs::exists(paths_.base / "MacroMouseVelkData" / "G.hex"));
}

TEST_F(MacroFilesTest, SingleMacroFiles) {
    const fs::path file = root() / "one.hex";
    MacroRecord r{L"Solo", Bytes({0, 5, 0xFD, 0xFF, 0xFC, 0x11, 0x99, 0x99}), 4};
    // With a 32-byte name field, the file is 224 data bytes plus 32 name bytes, 256 in all.
    ASSERT_TRUE(WriteSingleMacro(r, 224, 32, file));
    EXPECT_EQ(fs::file_size(file), 256u);

    MacroList list;
    list.push_back(std::make_unique<MacroRecord>(MacroRecord{L"Existing", {}, 3}));
    // kCutByLength keeps the value at byte 1 plus two bytes, 5 + 2 = 7, so the last 0x99 is
    // dropped. The read appends after the existing entry and resets macroId from 4 to -1.
    ASSERT_TRUE(ReadSingleMacro(file, list, 224, 32, kCutByLength));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->name, L"Solo");
    EXPECT_EQ(list[1]->data, Bytes({0, 5, 0xFD, 0xFF, 0xFC, 0x11, 0x99}));  // byte 1 + 2 bytes
    EXPECT_EQ(list[1]->macroId, -1);

    // An empty name becomes one blank; records after the first are ignored.
    WriteAll(file, Concat({Record(MacroFamily::Velk, L"", kVelkExample), Record(MacroFamily::Velk, L"Second", kVelkExample)}));
    // This read uses kCutWalkFolder with 16-byte names. It keeps only the first of the two records
    // and turns its empty name into one blank.
    ASSERT_TRUE(ReadSingleMacro(file, list, 224, 16, kCutWalkFolder));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]->name, L" ");
    EXPECT_EQ(list[2]->data, kVelkExample);

    // A missing file returns false and leaves the list at three entries.
    EXPECT_FALSE(ReadSingleMacro(root() / "missing.hex", list, 224, 16, kCutWalkFile));
    EXPECT_EQ(list.size(), 3u);
}

// ---- folders ----

TEST_F(MacroFilesTest, DefaultGroupsAreCopiedOnFirstStartAndTheCopiesLoadedAfterwards) {
    // Defaults sit under defaultGroupsRoot in the family's group folder: two .hex files, one with
    // an upper-case extension, and a .txt file that must be neither copied nor loaded.
    const fs::path defaults = paths_.defaultGroupsRoot / "MacroMouseDornData";
    fs::create_directories(defaults);
    WriteAll(defaults / "Office.hex", Concat({Record(MacroFamily::Dorn, L"Copy", kVelkExample),
                                              Record(MacroFamily::Dorn, L"Paste", kVelkExample)}));
    WriteAll(defaults / "Games.HEX", Record(MacroFamily::Dorn, L"Jump", kVelkExample));
    WriteAll(defaults / "readme.txt", Record(MacroFamily::Dorn, L"NotAGroup", kVelkExample));
    // The macro folder itself is removed, so the load must create it and the group folder before
    // copying.
    fs::remove_all(paths_.base);  // even the macro folder is missing

    MacroLibrary lib(MacroFamily::Dorn);
    // A stale group present beforehand must be gone after the load, so LoadMacroFolder replaces
    // the groups rather than merging them.
    lib.groups[L"Stale.hex"];  // emptied first
    ASSERT_TRUE(LoadMacroFolder(lib, paths_));
    const fs::path groupFolder = paths_.base / "MacroMouseDornData";
    EXPECT_TRUE(fs::exists(groupFolder / "Office.hex"));
    EXPECT_TRUE(fs::exists(groupFolder / "Games.HEX"));
    EXPECT_FALSE(fs::exists(groupFolder / "readme.txt"));
    // Groups are keyed by file name with its original case, one per copied .hex file, each holding
    // its records in file order.
    ASSERT_EQ(lib.groups.size(), 2u);
    ASSERT_EQ(lib.groups[L"Office.hex"].size(), 2u);
    EXPECT_EQ(lib.groups[L"Office.hex"][1]->name, L"Paste");
    EXPECT_EQ(lib.groups[L"Games.HEX"][0]->name, L"Jump");

    // Second start: the user's copies are read, the defaults are not copied again.
    WriteAll(groupFolder / "Office.hex", Record(MacroFamily::Dorn, L"Edited", kVelkExample));
    fs::remove(groupFolder / "Games.HEX");
    MacroLibrary again(MacroFamily::Dorn);
    ASSERT_TRUE(LoadMacroFolder(again, paths_));
    ASSERT_EQ(again.groups.size(), 1u);
    ASSERT_EQ(again.groups[L"Office.hex"].size(), 1u);
    EXPECT_EQ(again.groups[L"Office.hex"][0]->name, L"Edited");
    EXPECT_FALSE(fs::exists(groupFolder / "Games.HEX"));
}

TEST_F(MacroFilesTest, WithoutAMacroFolderTheDefaultGroupsShowAndNothingIsWritten) {
    const fs::path defaults = paths_.defaultGroupsRoot / "MacroMouseQuillData";
    fs::create_directories(defaults);
    WriteAll(defaults / "Office.hex", Record(MacroFamily::Quill, L"Copy", kVelkExample));
    MacroPaths noBase = paths_;
    noBase.base.clear();
    MacroLibrary lib(MacroFamily::Quill);
    // With no base, the load returns false yet still fills groups from the default folder. No
    // group path can be formed, so saving fails and nothing is created.
    EXPECT_FALSE(LoadMacroFolder(lib, noBase));
    ASSERT_EQ(lib.groups.size(), 1u);
    EXPECT_EQ(lib.groups[L"Office.hex"][0]->name, L"Copy");
    EXPECT_FALSE(GroupFilePath(MacroFamily::Quill, noBase, L"Office.hex").has_value());
    EXPECT_FALSE(SaveGroupFile(lib, noBase, L"Office.hex"));
    EXPECT_FALSE(fs::exists(paths_.base / "MacroMouseQuillData"));
}

TEST_F(MacroFilesTest, FamilyWithoutGroupFolderHasNoGroups) {
    MacroLibrary lib(MacroFamily::Tarn);
    // Tarn's format has no group folder, so the load fails and groups stay empty.
    EXPECT_FALSE(LoadMacroFolder(lib, paths_));
    EXPECT_TRUE(lib.groups.empty());
}

TEST_F(MacroFilesTest, GroupNamesThatWouldLeaveTheGroupFolderAreRefused) {
    const fs::path groupFolder = paths_.base / "MacroMouseVelkData";
    fs::create_directories(groupFolder);
    const fs::path outside = paths_.base / "keep.hex";
    WriteAll(outside, Record(MacroFamily::Velk, L"Keep", kVelkExample));

    MacroLibrary lib(MacroFamily::Velk);
    // Rejected names cover parent climbs, any ".." in a name, separators, drive and stream colons,
    // empty names, reserved device names with or without an extension or trailing blanks, a
    // trailing dot, control characters and wildcards.
    for (const std::wstring name : {L"..\\keep.hex", L"../keep.hex", L"..", L"a..b.hex", L"sub\\x.hex", L"sub/x.hex",
                                     L"C:\\x.hex", L"x:stream.hex", L"", L"CON", L"nul.hex", L"trail.", L"tab\tname.hex",
                                     L"what?.hex", L"CONIN$.hex", L"conout$", L"COM0.hex", L"Lpt9 .hex",
                                     L"aux . hex"}) {
        EXPECT_FALSE(IsSafeFileName(name)) << WideToUtf8(name);
        EXPECT_FALSE(GroupFilePath(MacroFamily::Velk, paths_, name).has_value());
        // Adds each name as an empty group, so SaveGroupFile and DeleteGroupFile are refused by
        // the name check rather than by a missing group.
        lib.groups[name];
        EXPECT_FALSE(SaveGroupFile(lib, paths_, name));
        EXPECT_FALSE(DeleteGroupFile(lib, paths_, name));
    }
    // Neither the file outside the group folder nor the group folder itself is changed by the
    // refused calls.
    EXPECT_EQ(ReadAll(outside), Record(MacroFamily::Velk, L"Keep", kVelkExample));
    EXPECT_TRUE(fs::is_empty(groupFolder));

    // An ordinary name works, inside the group folder.
    lib.groups[L"Mine \u00E9.hex"].push_back(std::make_unique<MacroRecord>(MacroRecord{L"m", kVelkExample, -1}));
    ASSERT_TRUE(SaveGroupFile(lib, paths_, L"Mine \u00E9.hex"));
    EXPECT_EQ(fs::file_size(groupFolder / PathFromWide(L"Mine \u00E9.hex")), 240u);
    ASSERT_TRUE(DeleteGroupFile(lib, paths_, L"Mine \u00E9.hex"));
    EXPECT_TRUE(fs::is_empty(groupFolder));
    EXPECT_EQ(lib.groups.count(L"Mine \u00E9.hex"), 0u);
}

TEST_F(MacroFilesTest, EnsureDirectoryCreatesMissingParents) {
    const fs::path deep = root() / "a" / "b" / "c";
    // Creates all missing parents, and succeeds again when the folder already exists.
    EXPECT_TRUE(EnsureDirectory(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(EnsureDirectory(deep));
    // A bare relative name with no separator is refused, as is a folder below an existing regular
    // file.
    EXPECT_FALSE(EnsureDirectory(fs::path("NoSeparator")));
    WriteAll(root() / "file", Bytes({1}));
    EXPECT_FALSE(EnsureDirectory(root() / "file" / "sub"));
    EXPECT_TRUE(FileExists(root() / "file"));
    EXPECT_FALSE(FileExists(root() / "nofile"));
}

TEST(MacroFolderPath, DropsTheLastFiveCharactersWithoutUnderflow) {
    struct Case {
        std::wstring temp;
        std::wstring folder;
    };
    // Worked rule: "...\Local\Temp\" loses its last five characters "Temp\" and gains the folder
    // name, and "X:\abcdef" loses "bcdef". Where dropping five characters would leave nothing, as
    // with "/tmp/" and "C:\", the name is appended to the whole path. "/tmp" gains a separator
    // first, and an empty path stays empty.
    const Case cases[] = {
        {L"C:\\Users\\ana\\AppData\\Local\\Temp\\", L"C:\\Users\\ana\\AppData\\Local\\Norvela_MacroBin"},
        {L"/home/ana/Temp/", L"/home/ana/Norvela_MacroBin"},
        {L"X:\\abcdef", L"X:\\aNorvela_MacroBin"},  // the rule as it stands for an unusual folder
        {L"/tmp/", L"/tmp/Norvela_MacroBin"},
        {L"C:\\", L"C:\\Norvela_MacroBin"},
        {L"/tmp", L"/tmp/Norvela_MacroBin"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(MacroFolderFromTempPath(c.temp), c.folder) << WideToUtf8(c.temp);
}

}  // namespace
}  // namespace halvren::macro
