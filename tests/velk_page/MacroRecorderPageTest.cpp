// The recorder on the macro tab of the Velk, Dorn and Quill pages (one table of cases, three
// families: they record alike) over the headless kit and the family's emulated mouse: events
// injected into the system hooks become rows, the library file holds them after the stop, and the
// hooks run only while a recording runs, whichever way it ends.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <unistd.h>

#include "VelkPageFixture.h"
#include "emulator/core/StateFolder.h"
#include "macro/MacroCodec.h"
#include "macro/MacroFiles.h"
#include "macro/pages/MacroManagerPage.h"
#include "platform/Clock.h"
#include "platform/InputHook.h"
#include "tests/support/TestPaths.h"

namespace velktest {
namespace {

namespace fs = std::filesystem;
namespace mc = halvren::macro;
namespace hl = kit::headless;
namespace emu = halvren::emu;
using platform::FakeInputHook;
using halvren::device::Family;

// A family's macro tab with the recorder (the family is chosen by the test's parameter).
class RecorderTest : public VelkPageTest {
 protected:
  // The base set-up runs first, then the family's macro library is emptied of records and groups.
  // Each case then starts from the file that OpenWithMacros writes, not from macros left by an
  // earlier case.
  void SetUp() override {
    VelkPageTest::SetUp();
    Library().records.clear();
    Library().groups.clear();
  }
  // The base tear-down runs first, so this count is taken after the window is gone. A hook still
  // counted here survived the page that started it.
  void TearDown() override {
    VelkPageTest::TearDown();
    EXPECT_EQ(FakeInputHook::RunningCount(), 0) << "a hook outlived the window";
  }
  mc::MacroFamily Macro() const { return family; }
  mc::MacroLibrary& Library() const { return mc::ProcessMacroLibrary(Macro()); }
  // The family's library file sits in the "Norvela_MacroBin" folder under the fixture's root,
  // under the file name its macro format gives.
  fs::path LibraryFile() const {
    return root / "Norvela_MacroBin" / std::wstring(mc::FormatOf(Macro()).libraryFile);
  }
  // The family's library file of these macros.
  std::vector<std::uint8_t> FileOf(const std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>& records) const {
    // Each record is built with the same serializer and the family's name and data widths. An
    // expected file can then be compared byte for byte with what the page writes.
    mc::MacroList list;
    for (const auto& [name, data] : records) list.push_back(std::make_unique<mc::MacroRecord>(mc::MacroRecord{name, data, -1}));
    return mc::SerializeMacroRecords(list, mc::FormatOf(Macro()).nameBytes, mc::FormatOf(Macro()).dataBytes);
  }

  // The file page with a library of two macros, the first one selected.
  bool OpenWithMacros() {
    // The layout shows the folder page of the macro tab by default. Its tag is swapped for the
    // file page of the same family before the page opens.
    const std::string tag = FamilyTag(family);
    UseVelkLayout([&](std::string& text) {
      const std::string folder = "<MacroSettingFolderPage_" + tag + "/>";
      text.replace(text.find(folder), folder.size(), "<MacroSettingFilePage_" + tag + "/>");
    });
    // The start library is written before OpenPage, so the page reads these two macros when its
    // list is first filled.
    fs::create_directories(LibraryFile().parent_path());
    const std::vector<std::uint8_t> library = StartLibrary();
    std::ofstream(LibraryFile(), std::ios::binary).write(reinterpret_cast<const char*>(library.data()),
                                                        static_cast<std::streamsize>(library.size()));
    if (!OpenPage()) return false;
    if (!hl::Click(FindN(L"macro_manager"))) return false;
    backend->Pump();
    // Exactly two names in the list shows the page read the file just written; fewer or more means
    // it read something else.
    if (Macros() == nullptr || Macros()->NameList() == nullptr || Macros()->NameList()->RowCount() != 2) return false;
    // Row 0 is "Keep", the macro every recording here writes into. Without a selection the record
    // button does nothing, as NothingHappensWithoutASelectedMacro checks.
    Macros()->NameList()->SelectItem(0, true);
    backend->Pump();
    return true;
  }
  mc::pages::MacroManagerPage* Macros() const { return mouse->MacroPage(); }
  kit::Control* RecordButton() const { return FindN(L"recordButton"); }
  // The pump after the click lets the toggle take effect (hook started or stopped, file written)
  // before the caller checks. The result only tells whether the click reached the button.
  bool ClickRecord() {
    const bool clicked = hl::Click(RecordButton());
    backend->Pump();
    return clicked;
  }
  // The pointer moves from the record button onto the name list.
  void PointerLeavesButton() {
    // Two moves are injected, first onto the button's centre, then onto the name list's centre.
    // The window thus sees the pointer leave the button, and clicks after that count as recorded
    // input.
    auto* w = hl::WindowOf(RecordButton());
    for (kit::Control* c : {RecordButton(), static_cast<kit::Control*>(Macros()->NameList())}) {
      kit::MouseInput in;
      in.action = kit::MouseAction::kMove;
      in.button = kit::MouseButton::kNone;
      in.pt = c->GetPos().Center();
      w->InjectMouse(in);
    }
    backend->Pump();
  }
  // The fake clock moves before the event is stamped, so delayMs is the gap since the previous
  // injected event. Every helper call adds to the same running clock.
  void Key(unsigned vk, bool down, std::uint64_t delayMs) {
    clock.Advance(delayMs);
    FakeInputHook::Inject(platform::KeyEvent{down, false, vk, 0, false, false, clock.NowMs()});
  }
  void Button(platform::MouseButton b, bool down, std::uint64_t delayMs) {
    clock.Advance(delayMs);
    FakeInputHook::Inject(platform::MouseButtonEvent{b, down, false, clock.NowMs()});
  }
  // Types "ab" and clicks the left button.
  void TypeAbAndClick() {
    // The 100 ms before the first press leaves no row. The repeated press at 30 ms adds no row
    // either, so the gap from the first press of A to its release shows as 80 ms (30 + 50). The
    // list then reads A, 80 ms, A, 70 ms, B, 40 ms, B, 200 ms, Left button, 60 ms, Left button.
    Key(0x41, true, 100);
    Key(0x41, true, 30);  // the held key repeats
    Key(0x41, false, 50);
    Key(0x42, true, 70);
    Key(0x42, false, 40);
    Button(platform::MouseButton::Left, true, 200);
    Button(platform::MouseButton::Left, false, 60);
    backend->Pump();
  }
  // Each row's text is read from the content list of the selected macro, in display order.
  std::vector<std::wstring> ShownRows() const {
    std::vector<std::wstring> rows;
    auto* list = Macros()->ContentList();
    for (int i = 0; i < list->RowCount(); ++i) rows.push_back(list->RowText(i));
    return rows;
  }
  // This returns true only when all five controls are disabled. So EXPECT_FALSE on it proves just
  // that at least one of them is enabled again.
  bool EditingLocked() const {
    for (const wchar_t* name : {L"macro_edit_layout", L"AddMacroButton", L"DeleteMacroButton", L"Macro_Info_list",
                                L"macro_insert_combo"}) {
      if (FindN(name)->IsEnabled()) return false;
    }
    return true;
  }
  // Message boxes are answered; their texts are kept.
  void AnswerMessages() {
    // Every message box that opens gets its label text appended to told and is closed with OK.
    // Tests that expect one message check that told has exactly one entry.
    backend->SetModalScript(L"MessageBox", [this](kit::Window& w) {
      told.push_back(w.FindControl(L"label_display")->GetDisplayText());
      hl::Click(w.FindControl(L"btn_ok"));
    });
  }

  // Two macros: "Keep" with one key press and release, "Other" empty.
  // The library file after `events` were recorded into "Keep": Quill keeps every macro with a loop
  // setting (the repeat count 1 the page starts with), Velk and Dorn store the events alone.
  std::vector<std::uint8_t> Recorded(std::vector<std::uint8_t> events) const {
    // events is taken by value, so putting the Quill prefix in front never changes the caller's
    // vector; kAbClick stays the same across calls. "Other" must come back exactly as it went in.
    if (family == Family::Quill) events.insert(events.begin(), {0xFD, 0x01});
    return FileOf({{L"Keep", events}, {L"Other", {0x00}}});
  }
  std::vector<std::uint8_t> StartLibrary() const {
    // The page shows this "Keep" as the rows A, A. Its bytes differ from any recording made here,
    // so an unchanged file shows nothing was stored yet.
    return FileOf({{L"Keep", {0x82, 0x04, 0x02, 0x04, 0xFC, 0x00}}, {L"Other", {0x00}}});
  }
  // "ab" and a left click with the delays TypeAbAndClick measures.
  const std::vector<std::uint8_t> kAbClick = {0x82, 0x04, 0xFE, 0x00, 0x50, 0x02, 0x04, 0xFE, 0x00, 0x46,
                                              0x82, 0x05, 0xFE, 0x00, 0x28, 0x02, 0x05, 0xFE, 0x00, 0xC8,
                                              0xA1, 0xFE, 0x00, 0x3C, 0x21, 0xFC, 0x00};
  // The clock starts at 10000 ms. Only the gaps between stamps reach the recorded delays.
  platform::FakeClock clock{10000};
  // This holds the texts that AnswerMessages collects, in the order the boxes opened.
  std::vector<std::wstring> told;
};

// The families whose pages record alike.
class FamilyRecorder : public RecorderTest, public ::testing::WithParamInterface<Family> {
 public:
  // family is set in the constructor, so it already holds the parameter when the base SetUp builds
  // the page.
  FamilyRecorder() { family = GetParam(); }
};

// The family's tag becomes the suffix of each test name.
std::string ParamName(const ::testing::TestParamInfo<Family>& info) { return FamilyTag(info.param); }

TEST_P(FamilyRecorder, RecordsKeysAndButtonsIntoTheSelectedMacroAndItsLibraryFile) {
  ASSERT_TRUE(OpenWithMacros());
  EXPECT_EQ(FakeInputHook::RunningCount(), 0) << "no hook while not recording";
  EXPECT_FALSE(FindN(L"delay_edit")->IsEnabled()) << "measured delays: the delay edit is off";
  ASSERT_TRUE(ClickRecord());
  EXPECT_EQ(FakeInputHook::RunningCount(), 1);
  // While recording, the button's text key is *043 and its normal image is the pressed one. After
  // the stop they return to *042 and the normal image.
  EXPECT_EQ(RecordButton()->GetText(), L"*043");
  EXPECT_EQ(dynamic_cast<kit::Button*>(RecordButton())->GetNormalImage(), L"Image\\recbtn_dn.png");
  EXPECT_TRUE(ShownRows().empty()) << "a recording starts with no rows";
  EXPECT_TRUE(EditingLocked());
  // A click while the pointer is still on the record button is not recorded.
  Button(platform::MouseButton::Left, true, 10);
  Button(platform::MouseButton::Left, false, 10);
  backend->Pump();
  // The left click made while the pointer still sat on the record button leaves no row.
  EXPECT_TRUE(ShownRows().empty());
  PointerLeavesButton();
  TypeAbAndClick();
  EXPECT_EQ(ShownRows(), (std::vector<std::wstring>{L"A", L"80 ms", L"A", L"70 ms", L"B", L"40 ms", L"B", L"200 ms",
                                                    L"Left button", L"60 ms", L"Left button"}));
  // The recording is kept in the page until the stop; the file still holds the start library.
  EXPECT_EQ(FileBytes(LibraryFile()), StartLibrary()) << "nothing is stored before the stop";
  ASSERT_TRUE(ClickRecord());
  EXPECT_EQ(FakeInputHook::RunningCount(), 0);
  EXPECT_EQ(RecordButton()->GetText(), L"*042");
  EXPECT_EQ(dynamic_cast<kit::Button*>(RecordButton())->GetNormalImage(), L"Image\\recbtn_nr.png");
  EXPECT_FALSE(EditingLocked());
  // After the stop, "Keep" holds only the new events, with its old press and release replaced, and
  // "Other" is unchanged.
  EXPECT_EQ(FileBytes(LibraryFile()), Recorded(kAbClick));
  // Events after the stop go nowhere.
  EXPECT_EQ(FakeInputHook::Inject(platform::KeyEvent{}), 0);
}

TEST_P(FamilyRecorder, FixedAndNoDelaysFollowTheOptionsAndTheDelayEdit) {
  ASSERT_TRUE(OpenWithMacros());
  ASSERT_TRUE(hl::Click(FindN(L"delay_setting")));
  backend->Pump();
  auto* edit = FindAs<kit::Edit>(N(L"delay_edit"));
  ASSERT_TRUE(edit->IsEnabled());
  // The edit is first cleared without notification, so typing starts from empty. The typed 99999
  // is then clamped to 65534.
  edit->SetText(L"");
  hl::TypeText(edit, L"99999");
  backend->Pump();
  EXPECT_EQ(edit->GetText(), L"65534") << "the longest delay a row holds";
  // Setting the text with kNotify lets the page take 25 as its fixed delay, the same as typing
  // would.
  edit->SetText(L"25", kit::TextChange::kNotify);
  ASSERT_TRUE(ClickRecord());
  PointerLeavesButton();
  TypeAbAndClick();
  ASSERT_TRUE(ClickRecord());
  auto fixed = kAbClick;
  // In a copy of the expected bytes, the byte two after each 0xFE becomes 25, and the byte in
  // between is already zero there. Every measured gap turns into the fixed 25 ms, while key and
  // button bytes stay as they are. The bound i + 2 < size keeps the write inside the vector.
  for (std::size_t i = 0; i + 2 < fixed.size(); ++i) {
    if (fixed[i] == 0xFE) fixed[i + 2] = 25;
  }
  EXPECT_EQ(FileBytes(LibraryFile()), Recorded(fixed));

  // Choosing no delays disables the edit. The next recording stores the events back to back with
  // no delay rows.
  ASSERT_TRUE(hl::Click(FindN(L"delay_no")));
  backend->Pump();
  EXPECT_FALSE(edit->IsEnabled());
  ASSERT_TRUE(ClickRecord());
  PointerLeavesButton();
  TypeAbAndClick();
  ASSERT_TRUE(ClickRecord());
  // This second recording replaces the first one in "Keep" instead of appending to it.
  EXPECT_EQ(FileBytes(LibraryFile()),
            Recorded({0x82, 0x04, 0x02, 0x04, 0x82, 0x05, 0x02, 0x05, 0xA1, 0x21, 0xFC, 0x00}));
}

TEST_P(FamilyRecorder, AKeyHeldAtTheStopLeavesNoPressAndTheListShowsWhatWasStored) {
  ASSERT_TRUE(OpenWithMacros());
  ASSERT_TRUE(ClickRecord());
  // The release of a key pressed before the start is still recorded, and shows as the first row,
  // "Control". The 10 ms before it leaves no row.
  Key(0xA2, false, 10);  // Ctrl held before the start
  Key(0x41, true, 10);
  Key(0x41, false, 10);
  Key(0x42, true, 10);  // still held at the stop
  backend->Pump();
  ASSERT_TRUE(ClickRecord());
  const std::vector<std::uint8_t> stored = {0x01, 0x01, 0xFE, 0x00, 0x0A, 0x82, 0x04, 0xFE, 0x00,
                                            0x0A, 0x02, 0x04, 0xFE, 0x00, 0x0A, 0xFC, 0x00};
  EXPECT_EQ(FileBytes(LibraryFile()), Recorded(stored));
  // B's press, held at the stop, is dropped, but the 10 ms gap before it stays. The list therefore
  // ends with "10 ms", just as the stored bytes do.
  EXPECT_EQ(ShownRows(), (std::vector<std::wstring>{L"Control", L"10 ms", L"A", L"10 ms", L"A", L"10 ms"}));
}

TEST_P(FamilyRecorder, NothingHappensWithoutASelectedMacro) {
  ASSERT_TRUE(OpenWithMacros());
  // Selecting -1 clears the selection, so no macro is left to record into.
  Macros()->NameList()->SelectItem(-1, true);
  backend->Pump();
  ASSERT_TRUE(ClickRecord());
  EXPECT_EQ(FakeInputHook::RunningCount(), 0);
  EXPECT_EQ(RecordButton()->GetText(), L"*042");
}

// Each way a recording ends, on each family's page: the hooks are gone, and (except when the
// window goes) the rows recorded until then are stored and the page can be edited again.
struct EndCase {
  // The name is used both in test names and when gtest prints the parameter.
  const char* name;
  // This ends the running recording in one way; it receives the fixture so it can reach its window
  // and device.
  std::function<void(RecorderTest&)> end;
  // kept is false when the end leaves no page to check, and RemovesTheHooks then stops after the
  // hook count.
  bool kept;
};

// gtest prints the case by its name rather than dumping the struct's bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RecorderEnds : public RecorderTest, public ::testing::WithParamInterface<std::tuple<Family, EndCase>> {
 public:
  // The family is the tuple's first element; the way of ending is read from the second element
  // inside the test.
  RecorderEnds() { family = std::get<0>(GetParam()); }
  using RecorderTest::backend;
  using RecorderTest::ClickRecord;
  using RecorderTest::FindN;
  using RecorderTest::frame;
  using RecorderTest::mouse;
  using RecorderTest::page;
  using RecorderTest::stateDir;
  using RecorderTest::family;
  using RecorderTest::PumpUntil;
};

TEST_P(RecorderEnds, RemovesTheHooks) {
  const EndCase& c = std::get<1>(GetParam());
  ASSERT_TRUE(OpenWithMacros());
  ASSERT_TRUE(ClickRecord());
  ASSERT_EQ(FakeInputHook::RunningCount(), 1);
  PointerLeavesButton();
  TypeAbAndClick();
  c.end(*this);
  backend->Pump();
  EXPECT_EQ(FakeInputHook::RunningCount(), 0);
  // When the window has been destroyed, the page, its recorder and its list are gone, so only the
  // hook count can be checked.
  if (!c.kept) return;
  EXPECT_FALSE(Macros()->Recorder().Recording());
  EXPECT_FALSE(EditingLocked());
  EXPECT_EQ(RecordButton()->GetText(), L"*042");
  EXPECT_EQ(FileBytes(LibraryFile()), Recorded(kAbClick));
}

const EndCase kEndCases[] = {
    EndCase{"RecordButton", [](RecorderTest& t) { static_cast<RecorderEnds&>(t).ClickRecord(); }, true},
    EndCase{"AnotherTab",
            [](RecorderTest& t) {
              // Switching to the advanced settings tab leaves the macro tab, and the recording has
              // to end with it.
              auto& e = static_cast<RecorderEnds&>(t);
              ASSERT_TRUE(hl::Click(e.FindN(L"advanced_Settings")));
              e.backend->Pump();
            },
            true},
    EndCase{"DeviceLost",
            [](RecorderTest& t) {
              auto& e = static_cast<RecorderEnds&>(t);
              // The emulated device is unplugged through its state folder. The device family is
              // converted to the emulator's family through its integer value.
              emu::DeviceFiles(e.stateDir, static_cast<emu::Family>(static_cast<int>(e.family))).SetPlugged(false);
              // The lost-device check is asked for directly, and the pump runs until the mouse
              // reports no connection.
              e.frame->CheckLostDevices();
              ASSERT_TRUE(e.PumpUntil([&] { return e.mouse->GetConnected() == 0; }));
            },
            true},
    EndCase{"WindowClosed",
            [](RecorderTest& t) {
              auto& e = static_cast<RecorderEnds&>(t);
              // The window is destroyed at once. frame, page and mouse are nulled because they
              // pointed into it.
              e.frame->DestroyNow();
              e.frame = nullptr;
              e.page = nullptr;
              e.mouse = nullptr;
            },
            false},
};

// Three families times four ways of ending gives twelve cases, each named as tag_way.
INSTANTIATE_TEST_SUITE_P(EveryWay, RecorderEnds,
                         ::testing::Combine(::testing::Values(Family::Velk, Family::Dorn, Family::Quill),
                                            ::testing::ValuesIn(kEndCases)),
                         [](const auto& info) {
                           return FamilyTag(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

TEST_P(FamilyRecorder, AFullMacroEndsTheRecordingWithAMessageAndKeepsWhatFitted) {
  ASSERT_TRUE(OpenWithMacros());
  AnswerMessages();
  ASSERT_TRUE(ClickRecord());
  int events = 0;
  // The cap of 500 events keeps the loop finite if the recording never ends on its own.
  // Alternating even and odd counts gives press, release, press and so on, 5 ms apart.
  while (FakeInputHook::RunningCount() == 1 && events < 500) {
    Key(0x41, events % 2 == 0, 5);
    backend->Pump();
    ++events;
  }
  EXPECT_EQ(FakeInputHook::RunningCount(), 0) << "the recording ended";
  ASSERT_EQ(told.size(), 1u);
  // Exactly one message, the one under key *809, tells that the macro is full.
  EXPECT_EQ(told[0], kit::TextTable::Global().Translate(L"*809"));
  EXPECT_FALSE(Macros()->Recorder().Recording());
  EXPECT_FALSE(EditingLocked());
  // What fitted is stored: 5 bytes per event after the first, within the space of a macro.
  const mc::MacroRecord* keep = Library().records[0].get();
  // The stored data lies between spaceLimit - 5 and spaceLimit bytes, so at most one more event's
  // worth of room was left unused.
  const std::size_t space = mc::FormatOf(Macro()).spaceLimit;
  EXPECT_LE(keep->data.size(), space);
  EXPECT_GE(keep->data.size(), space - 5u);
  // The data ends with the same two closing bytes as every expected macro in this file, so the
  // cut-off recording still closes properly.
  EXPECT_EQ(keep->data.back(), 0x00);
  EXPECT_EQ(keep->data[keep->data.size() - 2], 0xFC);
  // The file is written when the recording ends on its own, not only on a click of the record
  // button.
  EXPECT_EQ(FileBytes(LibraryFile()), FileOf({{L"Keep", keep->data}, {L"Other", {0x00}}}));
}

TEST_P(FamilyRecorder, HooksTheSystemRefusesAreToldAndNothingStarts) {
  ASSERT_TRUE(OpenWithMacros());
  AnswerMessages();
  // Only the next hook start fails; the start after that succeeds.
  FakeInputHook::FailNextStart();
  ASSERT_TRUE(ClickRecord());
  EXPECT_EQ(FakeInputHook::RunningCount(), 0);
  ASSERT_EQ(told.size(), 1u);
  // The refusal is told once, with the text under key *930. The page neither records nor locks
  // editing.
  EXPECT_EQ(told[0], kit::TextTable::Global().Translate(L"*930"));
  EXPECT_FALSE(Macros()->Recorder().Recording());
  EXPECT_FALSE(EditingLocked());
  EXPECT_EQ(ShownRows(), (std::vector<std::wstring>{L"A", L"A"})) << "the macro's rows stay";
  // The next try works.
  ASSERT_TRUE(ClickRecord());
  EXPECT_EQ(FakeInputHook::RunningCount(), 1);
  // The second recording is stopped here, so the tear-down check that no hook is running holds.
  ASSERT_TRUE(ClickRecord());
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyRecorder, ::testing::Values(Family::Velk, Family::Dorn, Family::Quill),
                         ParamName);

}  // namespace

// ---- the Brisa families' macro pages ---------------------------------------------------------------

namespace brisarec {

namespace hl = kit::headless;
namespace mc = halvren::macro;
using platform::FakeInputHook;

// The skin folder is taken from the source tree given by HALVREN_SOURCE_DIR.
std::wstring SkinFolder() { return kit::FromUtf8(std::string(HALVREN_SOURCE_DIR)) + L"/res/Skin/"; }

// A window whose whole content is one macro page of the family, over a macro folder of the test.
class PageWindow : public kit::Window {
 public:
  PageWindow(mc::MacroFamily family, mc::MacroPaths paths) : family_(family), paths_(std::move(paths)) {}
  std::wstring GetWindowClassName() const override { return L"MacroPageOwner"; }
  // The root is the family's file page, built by name from its tag. Paths are set only when the
  // page was created, and a null root makes the later non-null check fail.
  kit::Control* CreateRoot() override {
    page = mc::pages::CreateMacroPage(L"MacroSettingFilePage_" + std::wstring(mc::FormatOf(family_).tag), family_, this);
    if (page != nullptr) page->SetPaths(paths_);
    return page;
  }
  // The page is kept public so the tests can reach its lists and controls without searching the
  // window.
  mc::pages::MacroManagerPage* page = nullptr;

 private:
  mc::MacroFamily family_;
  mc::MacroPaths paths_;
};

// The Brisa families record delays in steps of 8 ms up to 2040 ms, and their page keeps the stop
// style and the loop controls locked while recording.
class BrisaRecorder : public ::testing::TestWithParam<mc::MacroFamily> {
 protected:
  void SetUp() override {
    mc::ProcessMacroLibrary(GetParam()).records.clear();
    mc::ProcessMacroLibrary(GetParam()).groups.clear();
    // The process id in the folder name keeps test processes running at the same time apart. Any
    // folder left over from an earlier run is removed first.
    root_ = fs::temp_directory_path() / ("halvren_brisa_recorder_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "macros");
    const mc::MacroFormat& format = mc::FormatOf(GetParam());
    mc::MacroList list;
    // The library holds one macro, "Rec", with no data, and it becomes the recording's target.
    list.push_back(std::make_unique<mc::MacroRecord>(mc::MacroRecord{L"Rec", {}, -1}));
    const std::vector<std::uint8_t> bytes = mc::SerializeMacroRecords(list, format.nameBytes, format.dataBytes);
    std::ofstream(root_ / "macros" / std::wstring(format.libraryFile), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The headless backend is created before the window, and the skin paths and a scale of 100 are
    // set before the window loads its layout.
    backend_ = std::make_unique<hl::HeadlessBackend>();
    kit::PaintManager::SetInstancePath(SkinFolder());
    kit::PaintManager::SetResourcePath(SkinFolder());
    kit::PaintManager::SetAllScale(100);
    window_ = new PageWindow(GetParam(), mc::MacroPaths{root_ / "macros", root_, root_});
    ASSERT_NE(window_->Create(nullptr, L"owner", kit::WindowKind::kOverlapped, false, {0, 0, 900, 700}), nullptr);
    window_->ShowWindow();
    backend_->Pump();
    ASSERT_NE(window_->page, nullptr);
    ASSERT_NE(window_->page->NameList(), nullptr);
    // One row shows the page read the file written above; selecting it gives the recorder a
    // target.
    ASSERT_EQ(window_->page->NameList()->RowCount(), 1);
    window_->page->NameList()->SelectItem(0, true);
    backend_->Pump();
  }
  void TearDown() override {
    // The window is destroyed only if still alive, deleted, and only then is the backend reset.
    if (window_ != nullptr && window_->IsAlive()) window_->DestroyNow();
    delete window_;
    backend_.reset();
    EXPECT_EQ(FakeInputHook::RunningCount(), 0);
    mc::ProcessMacroLibrary(GetParam()).records.clear();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during tear-down.
    fs::remove_all(root_, ec);
  }
  kit::Control* Find(std::wstring_view base) const {
    // Control names here carry an underscore and the family's tag after the base name.
    return window_->FindControl(std::wstring(base) + L"_" + std::wstring(mc::FormatOf(GetParam()).tag));
  }
  void Click(std::wstring_view base) {
    ASSERT_TRUE(hl::Click(Find(base)));
    backend_->Pump();
  }
  void Key(unsigned vk, bool down, std::uint64_t delayMs) {
    clock_.Advance(delayMs);
    FakeInputHook::Inject(platform::KeyEvent{down, false, vk, 0, false, false, clock_.NowMs()});
  }
  // The stored macro's rows as (type, value) pairs, delays included.
  std::vector<std::pair<int, int>> StoredRows() const {
    // Only the first record is decoded, with the family's codec. Each row becomes a (type, value)
    // pair, so delay rows show milliseconds, not raw bytes.
    const mc::MacroRecord* r = mc::ProcessMacroLibrary(GetParam()).records.at(0).get();
    std::vector<std::pair<int, int>> rows;
    for (const mc::MacroRow& row : mc::DecodeMacroRows(GetParam(), r->data).rows) rows.emplace_back(row.type, row.value);
    return rows;
  }

  fs::path root_;
  std::unique_ptr<hl::HeadlessBackend> backend_;
  PageWindow* window_ = nullptr;
  platform::FakeClock clock_{10000};
};

TEST_P(BrisaRecorder, MeasuredDelaysAreKeptInStepsOf8UpTo2040AndTheControlsAreLocked) {
  // The stop style is chosen before the start, and clicking continue during the recording must not
  // change it.
  Click(L"circle_stop");
  Click(L"recordButton");
  ASSERT_EQ(FakeInputHook::RunningCount(), 1);
  for (const wchar_t* locked : {L"macro_edit_layout", L"AddMacroButton", L"DeleteMacroButton", L"Macro_Info_list"}) {
    EXPECT_FALSE(Find(locked)->IsEnabled()) << kit::ToUtf8(locked);
  }
  // The stop style is locked with the loop controls: a click on "continue" does nothing.
  hl::Click(Find(L"circle_continue"));
  backend_->Pump();
  Key(0x41, true, 100);
  Key(0x41, false, 1234);  // 1232 ms
  Key(0x42, true, 5000);   // 2040 ms
  Key(0x42, false, 7);     // 0 ms
  backend_->Pump();
  Click(L"recordButton");
  EXPECT_EQ(FakeInputHook::RunningCount(), 0);
  // 1234 ms drops to 1232 (154 steps of 8), 5000 ms caps at 2040 (255 steps), and 7 ms gives 0.
  // The first 100 ms precede the first event and leave no row.
  EXPECT_EQ(StoredRows(), (std::vector<std::pair<int, int>>{
                              {0x82, 4}, {0xFE, 1232}, {0x02, 4}, {0xFE, 2040}, {0x82, 5}, {0xFE, 0}, {0x02, 5}}));
  // The stop style read back is still the one chosen before recording.
  EXPECT_EQ(mc::DecodeMacroRows(GetParam(), mc::ProcessMacroLibrary(GetParam()).records[0]->data).stopStyle, mc::kBrisaStop);
}

TEST_P(BrisaRecorder, FixedDelaysAreTheEditInUnitsOf8) {
  Click(L"delay_setting");
  auto* edit = dynamic_cast<kit::Edit*>(Find(L"delay_edit"));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->IsEnabled());
  edit->SetText(L"300", kit::TextChange::kNotify);
  backend_->Pump();
  // 300 is clamped to 255, the largest count of 8 ms steps.
  EXPECT_EQ(edit->GetText(), L"255") << "the edit takes 1 to 255";
  edit->SetText(L"5", kit::TextChange::kNotify);
  backend_->Pump();
  Click(L"recordButton");
  Key(0x41, true, 100);
  Key(0x41, false, 3000);
  backend_->Pump();
  Click(L"recordButton");
  // Five steps give a fixed 40 ms (5 × 8); the measured 3000 ms is ignored.
  EXPECT_EQ(StoredRows(), (std::vector<std::pair<int, int>>{{0x82, 4}, {0xFE, 40}, {0x02, 4}}));
}

INSTANTIATE_TEST_SUITE_P(Families, BrisaRecorder, ::testing::Values(mc::MacroFamily::Brisa, mc::MacroFamily::Brisa_Driver),
                         [](const auto& info) { return std::string(info.param == mc::MacroFamily::Brisa ? "Brisa" : "Brisa_Driver"); });

}  // namespace brisarec
}  // namespace velktest
