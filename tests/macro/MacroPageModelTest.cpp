// The library commands of the macro pages and the editor's rows, with the files they leave on
// disk compared byte for byte with what the file code writes for the expected library.
#include <cctype>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "macro/MacroPageModel.h"
#include "macro/MacroText.h"
#include "tests/macro/MacroTestSupport.h"

namespace halvren::macro {
namespace {

using test::Bytes;
using test::ReadAll;
using test::WriteAll;

// One row of the name table: the family whose length limit applies, the typed name, and the status
// expected from CheckMacroName and from CheckGroupName for that same name.
struct NameCase {
  MacroFamily family;
  std::wstring name;
  MacroOpStatus macro;
  MacroOpStatus group;
};

TEST(MacroPageNames, TypedNamesAreCheckedForTheFieldAndAsFileNames) {
  const NameCase cases[] = {
      {MacroFamily::Velk, L"Fire", MacroOpStatus::Done, MacroOpStatus::Done},
      {MacroFamily::Velk, L"1234567", MacroOpStatus::Done, MacroOpStatus::Done},
      {MacroFamily::Velk, L"12345678", MacroOpStatus::NameTooLong, MacroOpStatus::NameTooLong},
      {MacroFamily::Brisa, L"123456789012345", MacroOpStatus::Done, MacroOpStatus::Done},
      {MacroFamily::Brisa_Driver, L"1234567890123456", MacroOpStatus::NameTooLong, MacroOpStatus::NameTooLong},
      {MacroFamily::Velk, L"", MacroOpStatus::BadName, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"a\tb", MacroOpStatus::BadName, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"a/b", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"a\\b", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"..", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"CON", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"com1", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"c:x", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"CONIN$", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"conout$", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"Com0", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"LPT0", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"aux.txt", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"Con .x", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Brisa, L"CONOUT$ .hex", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"com\u00B9", MacroOpStatus::Done, MacroOpStatus::BadName},
      {MacroFamily::Velk, L"CONSOLE", MacroOpStatus::Done, MacroOpStatus::Done},
      {MacroFamily::Velk, L"com10", MacroOpStatus::Done, MacroOpStatus::Done},
      {MacroFamily::Velk, L"conin", MacroOpStatus::Done, MacroOpStatus::Done},
      {MacroFamily::Quill, L"Games", MacroOpStatus::Done, MacroOpStatus::Done},
  };
  // Each name goes through both checks, and the name is printed as UTF-8 so a failure points at
  // its row.
  for (const auto& c : cases) {
    EXPECT_EQ(CheckMacroName(c.family, c.name), c.macro) << WideToUtf8(c.name);
    EXPECT_EQ(CheckGroupName(c.family, c.name), c.group) << WideToUtf8(c.name);
  }
  // BadName has a message text id, so the page has something to show for a refused name.
  EXPECT_FALSE(MessageTextId(MacroOpStatus::BadName).empty());
}

// Each test gets its own scratch folder with "base" created in it. The model writes the library
// file and the group folder under base, and reads default groups from "program".
class MacroPageModelTest : public ::testing::Test {
 protected:
  // The same program folder fills both of the last two path entries.
  MacroPaths Paths() const { return {scratch.path() / "base", scratch.path() / "program", scratch.path() / "program"}; }
  // The file page keeps one library file. The folder page keeps one file per group in a folder
  // named like that file without ".hex".
  std::filesystem::path LibraryPath() const { return scratch.path() / "base" / "MacroMouseVelkData.hex"; }
  std::filesystem::path GroupPath(const std::string& group) const {
    return scratch.path() / "base" / "MacroMouseVelkData" / group;
  }
  // The bytes the file code writes for records of these names and data.
  static std::vector<std::uint8_t> FileOf(const std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>& records) {
    // The expected bytes come from the same serializer with records in the given order. The tests
    // therefore check which records the model saves and in what order, not the byte format.
    MacroList list;
    for (const auto& [name, data] : records) list.push_back(std::make_unique<MacroRecord>(MacroRecord{name, data, -1}));
    return SerializeMacroRecords(list, 16, 224);
  }
  // Only base is created, so loading a folder page has to make the group folder itself.
  void SetUp() override { std::filesystem::create_directories(scratch.path() / "base"); }

  test::ScratchFolder scratch;
  // The models in these tests edit this library in place, which lets a test check library.records
  // and library.groups directly after a command.
  MacroLibrary library{MacroFamily::Velk};
};

TEST_F(MacroPageModelTest, FilePageNewRenameDeleteEachLeaveTheLibraryFile) {
  MacroLibraryModel model(library, MacroPageKind::File, Paths());
  // No library file exists yet, and loading that is not reported as damage.
  EXPECT_FALSE(model.Load().Damaged());

  // The file page has no groups, so the group argument is empty. A new macro holds the single byte
  // 0x00, and every successful command rewrites the file at once.
  EXPECT_EQ(model.NewMacro(L"", L"Fire"), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(LibraryPath()), FileOf({{L"Fire", {0x00}}}));
  // Macro names must match exactly to clash, so "fire" is a second macro, unlike group names,
  // which are folded by case.
  EXPECT_EQ(model.NewMacro(L"", L"Fire"), MacroOpStatus::Ignored) << "a name already there";
  EXPECT_EQ(model.NewMacro(L"", L"fire"), MacroOpStatus::Done) << "names differ by case";
  // "FireFire1" has 9 characters, over Velk's 7. The file read next still holds only the two
  // earlier macros.
  EXPECT_EQ(model.NewMacro(L"", L"FireFire1"), MacroOpStatus::NameTooLong);
  EXPECT_EQ(ReadAll(LibraryPath()), FileOf({{L"Fire", {0x00}}, {L"fire", {0x00}}}));

  // Macros are addressed by group and index. A rename onto a name another macro holds is ignored
  // and leaves the file alone.
  EXPECT_EQ(model.Rename({L"", 1}, L"Burst"), MacroOpStatus::Done);
  EXPECT_EQ(model.Rename({L"", 1}, L"Fire"), MacroOpStatus::Ignored);
  EXPECT_EQ(ReadAll(LibraryPath()), FileOf({{L"Fire", {0x00}}, {L"Burst", {0x00}}}));

  // SetData stores the bytes exactly as given, as the expected file shows.
  const auto data = Bytes({0xFD, 0x03, 0x82, 0x04, 0xFE, 0x00, 0x32, 0x02, 0x04, 0xFC, 0x00});
  EXPECT_EQ(model.SetData({L"", 0}, data), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(LibraryPath()), FileOf({{L"Fire", data}, {L"Burst", {0x00}}}));

  // Deleting index 0 moves Burst to index 0. Index 5 is past the end and is ignored without a
  // write.
  EXPECT_EQ(model.Delete({L"", 0}), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(LibraryPath()), FileOf({{L"Burst", {0x00}}}));
  EXPECT_EQ(model.Delete({L"", 5}), MacroOpStatus::Ignored);

  // Export, import of a single macro and of a whole library.
  const auto single = scratch.path() / "one.hex";
  // ExportSingle writes a file holding just that record. ImportSingle appends it even though Burst
  // is already there, unlike NewMacro, which ignores a name already in use.
  EXPECT_EQ(model.ExportSingle({L"", 0}, single), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(single), FileOf({{L"Burst", {0x00}}}));
  EXPECT_EQ(model.ImportSingle(L"", single), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(LibraryPath()), FileOf({{L"Burst", {0x00}}, {L"Burst", {0x00}}}));
  // ImportLibrary replaces the whole list with the imported file's records rather than adding to
  // it. ExportLibrary then writes the same bytes as the library file.
  WriteAll(scratch.path() / "other.hex", FileOf({{L"A", data}, {L"B", {0xFC, 0x00}}}));
  EXPECT_EQ(model.ImportLibrary(scratch.path() / "other.hex"), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(LibraryPath()), FileOf({{L"A", data}, {L"B", {0xFC, 0x00}}}));
  EXPECT_EQ(model.ExportLibrary(scratch.path() / "out.hex"), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(scratch.path() / "out.hex"), ReadAll(LibraryPath()));
  // A file that cannot be read returns ReadFailed before anything in the library changes.
  EXPECT_EQ(model.ImportLibrary(scratch.path() / "missing.hex"), MacroOpStatus::ReadFailed);
  EXPECT_EQ(library.records.size(), 2u) << "a failed import keeps the library";
}

TEST_F(MacroPageModelTest, UnwritableLibraryFileIsReported) {
  MacroLibraryModel model(library, MacroPageKind::File, Paths());
  // A folder at the library file's path makes the save fail.
  std::filesystem::create_directories(LibraryPath());  // a folder where the file should go
  EXPECT_EQ(model.NewMacro(L"", L"Fire"), MacroOpStatus::SaveFailed);
  EXPECT_EQ(library.records.size(), 1u) << "the new macro stays in the page to be saved later";
}

TEST_F(MacroPageModelTest, FolderPageGroupsAndMacrosEachLeaveTheirGroupFile) {
  // One default group beside the program; the group folder does not exist yet.
  const auto defaults = scratch.path() / "program" / "MacroMouseVelkData";
  // The program folder holds a default group. Loading copies it into the base group folder, which
  // is created on the way, and keys the group by its file name with ".hex".
  std::filesystem::create_directories(defaults);
  WriteAll(defaults / "Games.hex", FileOf({{L"Jump", {0x82, 0x2C, 0x02, 0x2C, 0xFC, 0x00}}}));
  MacroLibraryModel model(library, MacroPageKind::Folder, Paths());
  EXPECT_FALSE(model.Load().Damaged());
  ASSERT_EQ(library.groups.count(L"Games.hex"), 1u);
  EXPECT_EQ(ReadAll(GroupPath("Games.hex")), ReadAll(defaults / "Games.hex")) << "copied into the group folder";

  // A new group is saved at once as an empty file named after the group plus ".hex".
  EXPECT_EQ(model.NewGroup(L"Work"), MacroOpStatus::Done);
  EXPECT_TRUE(std::filesystem::exists(GroupPath("Work.hex")));
  EXPECT_EQ(ReadAll(GroupPath("Work.hex")).size(), 0u);
  // Both names are refused as file names, and the check below shows nothing was written outside
  // the group folder.
  EXPECT_EQ(model.NewGroup(L"../x"), MacroOpStatus::BadName);
  EXPECT_EQ(model.NewGroup(L"NUL"), MacroOpStatus::BadName);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "base" / "x.hex"));

  EXPECT_EQ(model.NewMacro(L"Work.hex", L"Copy"), MacroOpStatus::Done);
  // On the folder page a macro name must be unique across all groups, so "Jump" from Games is
  // refused in Work.
  EXPECT_EQ(model.NewMacro(L"Work.hex", L"Jump"), MacroOpStatus::Ignored) << "a name of another group";
  EXPECT_EQ(ReadAll(GroupPath("Work.hex")), FileOf({{L"Copy", {0x00}}}));
  EXPECT_EQ(model.Rename({L"Work.hex", 0}, L"Paste"), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(GroupPath("Work.hex")), FileOf({{L"Paste", {0x00}}}));
  EXPECT_EQ(model.SetData({L"Work.hex", 0}, Bytes({0xA1, 0x21, 0xFC, 0x00})), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(GroupPath("Work.hex")), FileOf({{L"Paste", Bytes({0xA1, 0x21, 0xFC, 0x00})}}));
  // Deleting a group's last macro leaves its file in place with no bytes.
  EXPECT_EQ(model.Delete({L"Games.hex", 0}), MacroOpStatus::Done);
  EXPECT_EQ(ReadAll(GroupPath("Games.hex")).size(), 0u);

  EXPECT_EQ(model.ExportGroup(L"Work.hex", scratch.path() / "Shared.hex"), MacroOpStatus::Done);
  std::wstring imported;
  // ImportGroup reports through the out parameter which group received the file. A new name
  // becomes a new group named like the imported file.
  EXPECT_EQ(model.ImportGroup(scratch.path() / "Shared.hex", &imported), MacroOpStatus::Done);
  EXPECT_EQ(imported, L"Shared.hex");
  EXPECT_EQ(ReadAll(GroupPath("Shared.hex")), ReadAll(GroupPath("Work.hex")));

  // After the group is deleted, a fresh model loads the same folders. The default Games.hex still
  // sits in the program folder but is not copied back in.
  EXPECT_EQ(model.DeleteGroup(L"Games.hex"), MacroOpStatus::Done);
  EXPECT_FALSE(std::filesystem::exists(GroupPath("Games.hex")));
  MacroLibrary again(MacroFamily::Velk);
  MacroLibraryModel reload(again, MacroPageKind::Folder, Paths());
  reload.Load();
  EXPECT_EQ(again.groups.count(L"Games.hex"), 0u) << "a deleted group does not come back";
  EXPECT_EQ(again.groups.count(L"Work.hex"), 1u);
}

// Windows opens "Games.hex" for "GAMES.hex": a group named like another but for case is that
// group. A new group of that name leaves the group and its file as they are, and a group file of
// that name joins the group instead of replacing its file with the imported macros alone.
TEST_F(MacroPageModelTest, GroupNamesDifferingOnlyByCaseAreOneGroup) {
  // GroupPath("") is the group folder itself.
  std::filesystem::create_directories(GroupPath(""));
  const auto games = FileOf({{L"Jump", {0x82, 0x2C, 0x02, 0x2C, 0xFC, 0x00}}});
  WriteAll(GroupPath("Games.hex"), games);
  MacroLibraryModel model(library, MacroPageKind::Folder, Paths());
  model.Load();
  ASSERT_EQ(library.groups.size(), 1u);

  // Each spelling folds to the existing Games.hex, so all three are ignored.
  for (const std::wstring name : {L"GAMES", L"games", L"gAmEs"}) {
    EXPECT_EQ(model.NewGroup(name), MacroOpStatus::Ignored) << WideToUtf8(name);
  }
  EXPECT_EQ(library.groups.size(), 1u);
  EXPECT_EQ(library.groups[L"Games.hex"].size(), 1u);
  EXPECT_EQ(ReadAll(GroupPath("Games.hex")), games) << "the group's file is not replaced";
  // Counting the folder's entries shows that no differently spelled file was added.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(GroupPath("")), {}), 1) << "no second file";

  // A group file on disk that the page has not read yet is not written over either.
  WriteAll(GroupPath("Later.hex"), games);
  // NewGroup also checks the disk, not only the groups that Load read.
  EXPECT_EQ(model.NewGroup(L"Later"), MacroOpStatus::Ignored);
  EXPECT_EQ(ReadAll(GroupPath("Later.hex")), games);

  // Cyrillic and accented names fold the same way.
  EXPECT_EQ(model.NewGroup(L"\u0418\u0433\u0440\u044B \u00E9"), MacroOpStatus::Done);
  // The second name is the first with the case of each letter swapped, including the Cyrillic
  // letters and é, so it is ignored.
  EXPECT_EQ(model.NewGroup(L"\u0438\u0413\u0420\u042B \u00C9"), MacroOpStatus::Ignored);

  const auto shared = scratch.path() / "outside";
  std::filesystem::create_directories(shared);
  WriteAll(shared / "GAMES.HEX", FileOf({{L"Duck", {0x82, 0xE0, 0x02, 0xE0, 0xFC, 0x00}}}));
  std::wstring joined;
  // The imported name folds to Games.hex, so its record is appended after Jump instead of making a
  // new group.
  EXPECT_EQ(model.ImportGroup(shared / "GAMES.HEX", &joined), MacroOpStatus::Done);
  EXPECT_EQ(joined, L"Games.hex") << "the existing group";
  ASSERT_EQ(library.groups[L"Games.hex"].size(), 2u);
  EXPECT_EQ(ReadAll(GroupPath("Games.hex")),
            FileOf({{L"Jump", {0x82, 0x2C, 0x02, 0x2C, 0xFC, 0x00}}, {L"Duck", {0x82, 0xE0, 0x02, 0xE0, 0xFC, 0x00}}}));
  // One file of that name in the group folder, spelled as before (the listing, because a file
  // system that ignores case finds "GAMES.HEX" as Games.hex).
  std::vector<std::string> spellings;
  // File names are lowercased in ASCII to find every spelling of games.hex. The check then expects
  // exactly one, still spelled "Games.hex".
  for (const auto& entry : std::filesystem::directory_iterator(GroupPath("Games.hex").parent_path())) {
    std::string name = entry.path().filename().string();
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower == "games.hex") spellings.push_back(name);
  }
  EXPECT_EQ(spellings, std::vector<std::string>{"Games.hex"});
  // The imported spelling is never added as a key of its own.
  EXPECT_EQ(library.groups.count(L"GAMES.HEX"), 0u);
}

// SameFileName compares one character against one character. Case is matched beyond ASCII, but ß
// is not equal to "ss" and a trailing space makes the names differ.
TEST(MacroFileNames, CompareAsWindowsFileSystemsDo) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  };
  // Pairs cover Latin-1 (é/É, ÿ/Ÿ), Latin Extended-A, Greek with both sigma forms matching Σ, and
  // Cyrillic ё/я. ÷ and × are not a case pair.
  const Case cases[] = {
      {L"Games.hex", L"GAMES.HEX", true},   {L"Games.hex", L"Games.hex ", false}, {L"a", L"b", false},
      {L"\u00E9\u00FF", L"\u00C9\u0178", true}, {L"\u0101\u013A\u017E", L"\u0100\u0139\u017D", true},
      {L"\u03C3\u03C2", L"\u03A3\u03A3", true}, {L"\u0451\u044F", L"\u0401\u042F", true},
      {L"\u00F7", L"\u00D7", false},       {L"ss", L"\u00DF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFileName(c.a, c.b), c.same) << WideToUtf8(c.a) << " / " << WideToUtf8(c.b);
}

TEST_F(MacroPageModelTest, DamagedLibraryAndGroupFilesLoadAndAreReported) {
  // A record whose events do not end at a boundary, and 10 stray bytes at the end.
  auto bytes = FileOf({{L"Good", Bytes({0xA1, 0x21, 0xFC, 0x00})}, {L"Bad", std::vector<std::uint8_t>(224, 0x82)}});
  // The ten 0x41 bytes are extra data after the last record.
  bytes.resize(bytes.size() + 10, 0x41);
  WriteAll(LibraryPath(), bytes);
  MacroLibraryModel file(library, MacroPageKind::File, Paths());
  // A damaged file still loads every record it can. The record whose events are broken comes in
  // with empty data, and the report only flags the damage.
  const MacroLoadReport r = file.Load();
  EXPECT_TRUE(r.Damaged());
  ASSERT_EQ(library.records.size(), 2u);
  EXPECT_EQ(library.records[0]->data, Bytes({0xA1, 0x21, 0xFC, 0x00}));
  EXPECT_TRUE(library.records[1]->data.empty()) << "loads as an empty macro";

  std::filesystem::create_directories(GroupPath(""));
  // In a folder, only the unreadable group's file name is listed as damaged, and the good group
  // beside it loads normally.
  WriteAll(GroupPath("Broken.hex"), std::vector<std::uint8_t>(100, 0xFF));
  WriteAll(GroupPath("Fine.hex"), FileOf({{L"Ok", {0xFC, 0x00}}}));
  MacroLibrary groups(MacroFamily::Velk);
  MacroLibraryModel folder(groups, MacroPageKind::Folder, Paths());
  const MacroLoadReport g = folder.Load();
  EXPECT_EQ(g.damagedFiles, std::vector<std::wstring>{L"Broken.hex"});
  EXPECT_EQ(groups.groups[L"Fine.hex"].size(), 1u);
}

TEST(MacroEditorRows, InsertEditEncodeAndTheSpaceLimit) {
  MacroEditor editor(MacroFamily::Velk);
  // Show decodes the 11 bytes into three rows: press 0x82 with 4, a delay, and release 0x02 with
  // 4. The leading FD 03 becomes the loop setting and FC 00 ends the data.
  editor.Show(Bytes({0xFD, 0x03, 0x82, 0x04, 0xFE, 0x00, 0x32, 0x02, 0x04, 0xFC, 0x00}));
  ASSERT_EQ(editor.Rows().size(), 3u);
  EXPECT_TRUE(editor.Rows()[0].text.empty()) << "texts are built when drawn";
  // Row texts start empty and are filled only when RowText is called with a text lookup.
  EXPECT_EQ(editor.Loop(), (MacroLoop{kLoopCount, 3}));
  const keys::MapTextLookup texts = test::EnglishTexts();
  // The delay row FE 00 32 holds 0x0032, which is 50, so its text shows "50 ms".
  EXPECT_NE(editor.RowText(1, texts).find(L"50 ms"), std::wstring::npos);

  // A left click after row 1 (the delay): press, 50 ms, release at rows 2, 3, 4.
  ASSERT_TRUE(editor.Insert(1, InsertKind::LeftClick));
  // The click is three rows: press 0xA1, a 50 ms delay, and release 0x21. Encode writes the button
  // rows as one byte each and places them between the old delay and the 02 04 release.
  EXPECT_EQ(editor.Rows()[2].type, 0xA1);
  EXPECT_EQ(editor.Rows()[3].value, 50);
  EXPECT_EQ(editor.Rows()[4].type, 0x21);
  EXPECT_EQ(editor.Encode(), Bytes({0xFD, 0x03, 0x82, 0x04, 0xFE, 0x00, 0x32, 0xA1, 0xFE, 0x00, 0x32, 0x21, 0x02,
                                    0x04, 0xFC, 0x00}));
  // Index -1 appends at the end. With the modifier flag set, a key press becomes a 0x81 row, and
  // key 2 reads as "Shift".
  ASSERT_TRUE(editor.Insert(-1, InsertKind::KeyPress, 2, /*modifier=*/true));
  EXPECT_EQ(editor.Rows().back().type, 0x81);
  EXPECT_NE(editor.RowText(static_cast<int>(editor.Rows().size()) - 1, texts).find(L"Shift"), std::wstring::npos);
  // A move clamps each axis to a signed byte and packs X high, Y low. Here 200 becomes 127 (0x7F)
  // and -200 becomes -128 (0x80), giving 0x7F80.
  ASSERT_TRUE(editor.Insert(-1, InsertKind::Move, 0, false, 200, -200));
  EXPECT_EQ(editor.Rows().back().value, 0x7F80) << "kept within -128..127";

  // Loop mode 0: 5 + rows; a row of 2 bytes each. 216 bytes of rows refuse one more event, 215 take it.
  MacroEditor full(MacroFamily::Velk);
  // Loop() and Rows() return references, so the test can set the loop and build rows directly.
  full.Loop() = {kLoopCount, 1};
  for (int i = 0; i < 107; ++i) full.Rows().push_back({L"", 0x82, 4});
  full.Rows().push_back({L"", 0xA1, 0xA1});  // 215 bytes
  // 107 two-byte rows make 214 bytes, plus the one-byte 0xA1 row makes 215. HasRoom looks only at
  // the current size, so a two-byte row still fits and brings it to 217.
  EXPECT_TRUE(full.HasRoom());
  EXPECT_TRUE(full.Insert(-1, InsertKind::KeyRelease, 4));  // 217 bytes now
  full.Rows().pop_back();
  full.Rows().pop_back();
  full.Rows().push_back({L"", 0x82, 4});  // 216 bytes
  const auto before = full.Rows();
  // Replacing the last rows to reach exactly 216 bytes closes the room, and Insert then refuses
  // without touching the rows.
  EXPECT_FALSE(full.HasRoom());
  EXPECT_FALSE(full.Insert(-1, InsertKind::KeyPress, 4));
  EXPECT_EQ(full.Rows(), before) << "nothing inserted";

  // The Brisa families are checked too: their data field ends where the device's buffer does.
  MacroEditor brisa(MacroFamily::Brisa);
  brisa.Loop() = {kLoopCount, 1};
  // Keys are inserted until Insert refuses, which tests that Brisa's own limit stops it in time.
  while (brisa.Insert(-1, InsertKind::KeyPress, 4)) {
  }
  EXPECT_LE(brisa.Encode().size(), 224u);
}


// Editing a row: what the dialog asks for and opens with, and what the answer makes of the row,
// in each family's own row kinds (the keyboard's key rows are 0x81 / 0x01, its delays type 4, its
// buttons 0x82 / 0x02 with the button's bit, its moves an X row and a Y row of type 3).
struct RowEditCase {
  // The name labels the case in test output and in the generated test names.
  const char* name;
  MacroFamily family;
  std::vector<MacroRow> rows;
  int row;
  RowEdit::Kind kind;
  // number and number2 hold a delay, key or move axes, and button is a button index. They are
  // compared only for editable rows.
  int number, number2, button;  // what the dialog opens with
  int value, value2;            // the answer
  std::vector<std::pair<int, int>> after;  // type, value of every row
};

// With this, gtest prints a failing case by its name.
void PrintTo(const RowEditCase& c, std::ostream* os) { *os << c.name; }

class MacroEditorRowEdit : public ::testing::TestWithParam<RowEditCase> {};

// Worked cases: a Velk delay of 70000 is capped at 65534 and a Brisa delay of 3000 at 2040. The
// Velk move 0x05FD opens as 5 and -3, and the answer 200, -1 is stored as 0x7F and 0xFF. Right
// release 0x22 opens as button 1, and answer 0 makes it the left release 0x21. On the keyboard,
// button value 2 opens as button 1, and answer 2 stores bit 4. Editing a Y row rewrites its X row
// as well.
const RowEditCase kRowEdits[] = {
    {"VelkDelay", MacroFamily::Velk, {{L"", 0xFE, 120}}, 0, RowEdit::Delay, 120, 0, 0, 70000, 0, {{0xFE, 65534}}},
    {"VelkKey", MacroFamily::Velk, {{L"", 0x02, 4}}, 0, RowEdit::Key, 4, 0, 0, 5, 0, {{0x02, 5}}},
    {"VelkRightReleaseBecomesLeft", MacroFamily::Velk, {{L"", 0x22, 0x22}}, 0, RowEdit::Button, 0, 0, 1, 0, 0, {{0x21, 0x21}}},
    {"VelkMove", MacroFamily::Velk, {{L"", 0x04, 0x05FD}}, 0, RowEdit::Move, 5, -3, 0, 200, -1, {{0x04, 0x7FFF}}},
    {"VelkModifierRowIsNotEdited", MacroFamily::Velk, {{L"", 0x81, 2}}, 0, RowEdit::None, 0, 0, 0, 1, 0, {{0x81, 2}}},
    {"VelkSideButtonIsNotEdited", MacroFamily::Velk, {{L"", 0xA8, 0xA8}}, 0, RowEdit::None, 0, 0, 0, 1, 0, {{0xA8, 0xA8}}},
    {"BrisaDelayKeepsItsLongest", MacroFamily::Brisa, {{L"", 0xFE, 96}}, 0, RowEdit::Delay, 96, 0, 0, 3000, 0, {{0xFE, 2040}}},
    {"BrisaYRowMovesWithItsXRow", MacroFamily::Brisa, {{L"", 0xFB, 5}, {L"", 0xFA, -3}}, 1, RowEdit::Move, 5, -3, 0, 1, 2,
     {{0xFB, 1}, {0xFA, 2}}},
    {"KeyboardKeyPress", MacroFamily::Tarn, {{L"", 0x81, 4}}, 0, RowEdit::Key, 4, 0, 0, 5, 0, {{0x81, 5}}},
    {"KeyboardDelay", MacroFamily::Tarn, {{L"", 0x04, 300}}, 0, RowEdit::Delay, 300, 0, 0, 20, 0, {{0x04, 20}}},
    {"KeyboardButtonByBit", MacroFamily::Tarn, {{L"", 0x02, 2}}, 0, RowEdit::Button, 0, 0, 1, 2, 0, {{0x02, 4}}},
    {"KeyboardMoveFromItsYRow", MacroFamily::Tarn, {{L"", 0x81, 4}, {L"", 0x03, 5}, {L"", 0x03, 0xFD}}, 2, RowEdit::Move, 5, -3,
     0, -7, 9, {{0x81, 4}, {0x03, -7}, {0x03, 9}}},
};

TEST_P(MacroEditorRowEdit, OpensOnTheRowsValueAndKeepsItsKind) {
  const RowEditCase& c = GetParam();
  MacroEditor editor(c.family);
  editor.Rows() = c.rows;
  const RowEdit e = editor.EditOf(c.row);
  EXPECT_EQ(e.kind, c.kind);
  if (c.kind != RowEdit::None) {
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(e.number2, c.number2);
    EXPECT_EQ(e.button, c.button);
  }
  // ApplyEdit reports whether it changed anything, and it returns false exactly for rows of kind
  // None.
  EXPECT_EQ(editor.ApplyEdit(c.row, c.value, c.value2), c.kind != RowEdit::None);
  std::vector<std::pair<int, int>> after;
  for (const auto& r : editor.Rows()) after.emplace_back(r.type, r.value);
  EXPECT_EQ(after, c.after);
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Families, MacroEditorRowEdit, ::testing::ValuesIn(kRowEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// The keyboard's insert menu makes the keyboard's rows, which its encoding stores.
TEST(MacroEditorRows, KeyboardInsertionsAreKeyboardRows) {
  MacroEditor editor(MacroFamily::Tarn);
  editor.Loop() = {kLoopCount, 1};
  // Keyboard rows encode as type then key (81 05 and 01 05). The delay 300 is written as 04 01 2C,
  // since 0x012C is 300.
  ASSERT_TRUE(editor.Insert(-1, InsertKind::KeyPress, 0x05));
  ASSERT_TRUE(editor.Insert(-1, InsertKind::KeyRelease, 0x05));
  ASSERT_TRUE(editor.Insert(-1, InsertKind::Delay, 300));
  ASSERT_TRUE(editor.Insert(-1, InsertKind::RightClick));
  // The right click becomes press 0x82 with button bit 2, a 50 ms delay (04 00 32), and release
  // 0x02 with bit 2.
  EXPECT_EQ(editor.Encode(), Bytes({0x05, 0x00, 0x81, 0x05, 0x01, 0x05, 0x04, 0x01, 0x2C, 0x82, 0x02, 0x04, 0x00, 0x32,
                                    0x02, 0x02, 0x06, 0x00}));
  const keys::MapTextLookup texts = test::EnglishTexts();
  // Row text is looked up from the key code, so key 5's row shows "B" in the English texts.
  EXPECT_NE(editor.RowText(0, texts).find(L"B"), std::wstring::npos) << "the key row shows its key";
}

}  // namespace
}  // namespace halvren::macro
