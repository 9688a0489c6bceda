// The macro tab of the Velk page over the headless kit and the emulated Velk mouse: both page
// kinds, driven through their lists, menus, buttons and the MacroEdit_Velk dialog, with the files
// they leave in the macro folder compared byte for byte and the device read back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "VelkPageFixture.h"
#include "emulator/core/DeviceMemory.h"
#include "keys/dialogs/KeyEdit.h"
#include "keys/dialogs/KeyEditHost.h"
#include "keys/dialogs/MouseKeyEditHost.h"
#include "kit/Menu.h"
#include "macro/MacroCodec.h"
#include "macro/MacroText.h"
#include "macro/pages/MacroEdit.h"
#include "macro/pages/MacroManger.h"
#include "macro/MacroFiles.h"
#include "macro/MacroPageModel.h"
#include "macro/pages/MacroManagerPage.h"
#include "mouse/MouseProfileModel.h"
#include "platform/FileDialogs.h"
#include "tests/support/TestPaths.h"

namespace velktest {
namespace {

namespace fs = std::filesystem;
namespace mc = halvren::macro;

constexpr unsigned kVkKeyA = 0x41, kVkKeyB = 0x42;
namespace hl = kit::headless;
using mc::pages::MacroListUI;

std::vector<std::uint8_t> FileOf(const std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>& records) {
  mc::MacroList list;
  for (const auto& [name, data] : records) list.push_back(std::make_unique<mc::MacroRecord>(mc::MacroRecord{name, data, -1}));
  return mc::SerializeMacroRecords(list, 16, 224);
}

// The macro tab of the page of `family` (Velk unless a test chooses another).
class VelkMacroPageTest : public VelkPageTest {
 protected:
  void SetUp() override {
    VelkPageTest::SetUp();
    Library().records.clear();
    Library().groups.clear();
  }
  mc::MacroFamily MacroFamily() const { return static_cast<mc::MacroFamily>(static_cast<int>(family)); }
  mc::MacroLibrary& Library() const { return mc::ProcessMacroLibrary(MacroFamily()); }
  const mc::MacroFormat& Format() const { return mc::FormatOf(MacroFamily()); }
  fs::path Base() const { return root / "Norvela_MacroBin"; }
  fs::path LibraryFile() const { return Base() / std::wstring(Format().libraryFile); }
  fs::path GroupFile(const std::string& name) const { return Base() / std::wstring(Format().groupFolder) / name; }
  void UseFilePage() {
    UseVelkLayout([](std::string& text) {
      const std::string folder = "<MacroSettingFolderPage_Velk/>";
      text.replace(text.find(folder), folder.size(), "<MacroSettingFilePage_Velk/>");
    });
  }
  void ShipDefaultGroups() {
    fs::copy(fs::path(HALVREN_SOURCE_DIR) / "macro" / "defaults" / "MacroMouseVelkData", programDir / "MacroMouseVelkData");
  }
  bool OpenMacroTab() {
    if (!OpenPage()) return false;
    if (!hl::Click(FindN(L"macro_manager"))) return false;
    backend->Pump();
    return Macros() != nullptr && Names() != nullptr;
  }
  mc::pages::MacroManagerPage* Macros() const {
    return mouse != nullptr ? mouse->MacroPage() : brisa != nullptr ? brisa->MacroPage() : nullptr;
  }
  MacroListUI* Names() const { return Macros()->NameList(); }
  MacroListUI* Content() const { return Macros()->ContentList(); }

  // A press at the middle of a row of a macro list, as the user's click.
  bool ClickRow(MacroListUI* list, int row, bool right = false) {
    list->EnsureRowVisible(row);
    frame->GetPaintManager().LayoutIfNeeded();
    const kit::Rect r = list->RowRect(row);
    if (r.Empty()) return false;
    auto* w = hl::WindowOf(list);
    for (auto action : {kit::MouseAction::kMove, kit::MouseAction::kDown, kit::MouseAction::kUp}) {
      kit::MouseInput in;
      in.action = action;
      in.button = action == kit::MouseAction::kMove ? kit::MouseButton::kNone
                  : right                          ? kit::MouseButton::kRight
                                                   : kit::MouseButton::kLeft;
      in.pt = r.Center();
      w->InjectMouse(in);
    }
    backend->Pump();
    return true;
  }
  int RowOf(MacroListUI* list, const std::wstring& text) const {
    for (int i = 0; i < list->RowCount(); ++i) {
      if (list->RowText(i) == text) return i;
    }
    return -1;
  }
  std::wstring DialogClass() const { return L"MacroEdit" + std::wstring(halvren::device::Info(family).controlSuffix); }
  // The next macro dialog answers with `text` in its first edit, in place of what it shows (or
  // just OK).
  void AnswerDialog(const std::wstring& text, bool ok = true) {
    backend->SetModalScript(DialogClass(), [this, text, ok](kit::Window& w) {
      if (!text.empty()) {
        auto* edit = dynamic_cast<kit::Edit*>(w.FindControl(N(L"result_value")));
        edit->SetText(L"");
        hl::TypeText(edit, text);
      }
      hl::Click(w.FindControl(ok ? N(L"btn_ok") : N(L"btn_cancel")));
    });
  }
  bool Menu(MacroListUI* list, int row, const std::wstring& item) {
    if (!ClickRow(list, row, /*right=*/true)) return false;
    const bool clicked = hl::ClickMenuItem(item);
    backend->Pump();
    return clicked;
  }
};

TEST_F(VelkMacroPageTest, FolderPageListsDefaultGroupsAndEditsGroupsAndMacros) {
  ShipDefaultGroups();
  ASSERT_TRUE(OpenMacroTab());
  EXPECT_EQ(mc::MacroPageKindOf(mc::MacroFamily::Velk), mc::MacroPageKind::Folder);
  // Every default group is listed, each with its macros below it, indented.
  int groups = 0;
  for (const auto& e : fs::directory_iterator(programDir / "MacroMouseVelkData")) {
    const int row = RowOf(Names(), e.path().stem().wstring());
    EXPECT_GE(row, 0) << e.path();
    if (row >= 0) {
      EXPECT_EQ(Names()->Row(row).indent, 0);
    }
    ++groups;
  }
  ASSERT_GT(groups, 0);
  EXPECT_TRUE(fs::exists(Base() / "MacroMouseVelkData")) << "copied into the macro folder";

  // New group from the menu, then a macro in it with the Add button.
  AnswerDialog(L"Work");
  ASSERT_TRUE(Menu(Names(), 0, L"menu_Name_New_File"));
  ASSERT_TRUE(fs::exists(GroupFile("Work.hex")));
  EXPECT_EQ(FileBytes(GroupFile("Work.hex")).size(), 0u);
  ASSERT_TRUE(ClickRow(Names(), RowOf(Names(), L"Work")));
  AnswerDialog(L"Fire");
  ASSERT_TRUE(hl::Click(Find(L"AddMacroButton_Velk")));
  backend->Pump();
  EXPECT_EQ(FileBytes(GroupFile("Work.hex")), FileOf({{L"Fire", {0x00}}}));
  const int fire = RowOf(Names(), L"Fire");
  ASSERT_GE(fire, 0);
  EXPECT_EQ(Names()->Row(fire).indent, 1);

  // A left click inserted through the insert menu.
  ASSERT_TRUE(ClickRow(Names(), fire));
  ASSERT_TRUE(hl::SelectComboItem(FindAs<kit::Combo>(L"macro_insert_combo_Velk"), 3));
  backend->Pump();
  ASSERT_EQ(Content()->RowCount(), 3);
  EXPECT_EQ(FileBytes(GroupFile("Work.hex")), FileOf({{L"Fire", {0xA1, 0xFE, 0x00, 0x32, 0x21, 0xFC, 0x00}}}));

  // Rename, then delete, each saved.
  AnswerDialog(L"Burst");
  ASSERT_TRUE(Menu(Names(), RowOf(Names(), L"Fire"), L"menu_Name_ChangeName"));
  EXPECT_EQ(FileBytes(GroupFile("Work.hex")), FileOf({{L"Burst", {0xA1, 0xFE, 0x00, 0x32, 0x21, 0xFC, 0x00}}}));
  AnswerDialog(L"");
  ASSERT_TRUE(Menu(Names(), RowOf(Names(), L"Burst"), L"menu_Name_Delete"));
  EXPECT_EQ(FileBytes(GroupFile("Work.hex")).size(), 0u);
  EXPECT_EQ(RowOf(Names(), L"Burst"), -1);

  // A group name that would leave the folder is refused with a message.
  std::wstring told;
  backend->SetModalScript(L"MessageBox", [&](kit::Window& w) {
    told = w.FindControl(L"label_display")->GetDisplayText();
    hl::Click(w.FindControl(L"btn_ok"));
  });
  AnswerDialog(L"..");
  ASSERT_TRUE(Menu(Names(), 0, L"menu_Name_New_File"));
  EXPECT_FALSE(told.empty());
  EXPECT_FALSE(fs::exists(Base() / "MacroMouseVelkData" / "...hex"));
}

TEST_F(VelkMacroPageTest, FilePageCreatesEditsRenamesAndDeletesWithTheLibraryFileAfterEachStep) {
  UseFilePage();
  ASSERT_TRUE(OpenMacroTab());
  EXPECT_EQ(mc::MacroPageKindOf(mc::MacroFamily::Velk), mc::MacroPageKind::File);
  AnswerDialog(L"Fire");
  ASSERT_TRUE(hl::Click(Find(L"AddMacroButton_Velk")));
  backend->Pump();
  EXPECT_EQ(FileBytes(LibraryFile()), FileOf({{L"Fire", {0x00}}}));
  AnswerDialog(L"Fire");  // a name already there: nothing happens
  ASSERT_TRUE(hl::Click(Find(L"AddMacroButton_Velk")));
  backend->Pump();
  EXPECT_EQ(Names()->RowCount(), 1);

  ASSERT_TRUE(ClickRow(Names(), 0));
  // Two rows: a delay of 120 ms, then a right click after it.
  backend->SetModalScript(L"MacroEdit_Velk", [](kit::Window& w) {
    EXPECT_EQ(w.FindControl(L"result_value_Velk")->GetText(), L"50") << "a new delay starts at 50 ms";
    auto* edit = dynamic_cast<kit::Edit*>(w.FindControl(L"result_value_Velk"));
    edit->SetText(L"");
    hl::TypeText(edit, L"120");
    hl::Click(w.FindControl(L"btn_ok_Velk"));
  });
  ASSERT_TRUE(hl::SelectComboItem(FindAs<kit::Combo>(L"macro_insert_combo_Velk"), 2));
  backend->Pump();
  ASSERT_TRUE(ClickRow(Content(), 0));
  ASSERT_TRUE(hl::SelectComboItem(FindAs<kit::Combo>(L"macro_insert_combo_Velk"), 4));
  backend->Pump();
  const std::vector<std::uint8_t> data = {0xFE, 0x00, 0x78, 0xA2, 0xFE, 0x00, 0x32, 0x22, 0xFC, 0x00};
  EXPECT_EQ(FileBytes(LibraryFile()), FileOf({{L"Fire", data}}));
  EXPECT_NE(Content()->RowText(0).find(L"120 ms"), std::wstring::npos);

  // Loop: repeat 3 times.
  ASSERT_TRUE(hl::Click(Find(L"circle_setting_Velk")));
  backend->Pump();
  auto* count = FindAs<kit::Edit>(L"circle_edit_Velk");
  count->SetText(L"");
  hl::TypeText(count, L"300");
  backend->Pump();
  EXPECT_EQ(count->GetText(), L"254");
  std::vector<std::uint8_t> looped = {0xFD, 0xFE};
  looped.insert(looped.end(), data.begin(), data.end());
  EXPECT_EQ(FileBytes(LibraryFile()), FileOf({{L"Fire", looped}}));

  // A row deleted from the row menu.
  AnswerDialog(L"");
  ASSERT_TRUE(Menu(Content(), 0, L"menu_Content_Delete"));
  std::vector<std::uint8_t> fewer = {0xFD, 0xFE, 0xA2, 0xFE, 0x00, 0x32, 0x22, 0xFC, 0x00};
  EXPECT_EQ(FileBytes(LibraryFile()), FileOf({{L"Fire", fewer}}));

  AnswerDialog(L"Burst");
  ASSERT_TRUE(Menu(Names(), 0, L"menu_Name_ChangeName"));
  EXPECT_EQ(FileBytes(LibraryFile()), FileOf({{L"Burst", fewer}}));
  AnswerDialog(L"");
  ASSERT_TRUE(hl::Click(Find(L"DeleteMacroButton_Velk")));
  backend->Pump();
  EXPECT_EQ(FileBytes(LibraryFile()).size(), 0u);
  EXPECT_EQ(Names()->RowCount(), 0);
}

TEST_F(VelkMacroPageTest, MacroOnTheDeviceIsRenamedAndChangedThereWithItsButtons) {
  UseFilePage();
  ASSERT_TRUE(OpenMacroTab());
  auto& model = page->Model();
  ASSERT_GE(model.macros.size(), 2u);
  // The library gets the device's macros (an import), so they are known to be on the device.
  const fs::path import = root / "device.hex";
  {
    mc::MacroList list;
    for (const auto& m : model.macros) list.push_back(std::make_unique<mc::MacroRecord>(mc::MacroRecord{m.name, m.data, -1}));
    ASSERT_TRUE(mc::SaveLibraryFile(list, import, 224, 16));
  }
  auto& dialogs = static_cast<platform::ScriptedFileDialogs&>(platform::SystemFileDialogs());
  dialogs.QueueAnswer(import.wstring());
  // The list is empty: the menu of the list, as a right click on it opens it.
  kit::MenuWindow::Show(frame->GetPaintManager(), {10, 10}, L"XML\\MacroNameMenu.xml", Names());
  ASSERT_TRUE(hl::ClickMenuItem(L"menu_Name_Import"));
  backend->Pump();
  ASSERT_EQ(Names()->RowCount(), static_cast<int>(model.macros.size()));
  const auto& lib = mc::ProcessMacroLibrary(mc::MacroFamily::Velk);
  ASSERT_NE(lib.records[0]->macroId, -1);
  const std::int32_t firstId = lib.records[0]->macroId;

  // A button of every profile on the first macro.
  for (int p = 0; p < 3; ++p) {
    auto& entry = model.keyTables[static_cast<std::size_t>(p)][2];
    entry.type = halvren::keys::fn4::kMacro;
    entry.param1 = static_cast<std::uint8_t>(firstId >> 8);
    entry.param2 = static_cast<std::uint8_t>(firstId & 0xFF);
    entry.param3 = 0;
  }

  AnswerDialog(L"Twice");
  ASSERT_TRUE(Menu(Names(), 0, L"menu_Name_ChangeName"));
  EXPECT_EQ(model.macros[0].name, L"Twice");
  EXPECT_EQ(FileBytes(LibraryFile()).size(), 240u * model.macros.size());

  // A row added to it: it moves to the end of the device's list, its buttons follow.
  ASSERT_TRUE(ClickRow(Names(), 0));
  ASSERT_TRUE(hl::SelectComboItem(FindAs<kit::Combo>(L"macro_insert_combo_Velk"), 5));
  backend->Pump();
  EXPECT_EQ(model.macros.back().name, L"Twice");
  const std::int32_t newId = model.macros.back().macroId;
  EXPECT_EQ(lib.records[0]->macroId, newId);
  for (int p = 0; p < 3; ++p) {
    const auto& entry = model.keyTables[static_cast<std::size_t>(p)][2];
    EXPECT_EQ(entry.param1 << 8 | entry.param2, newId) << "profile " << p + 1;
  }
  // The device holds it under its new name, with the new data.
  halvren::mouse::MouseProfileModel fresh = halvren::mouse::EmptyModel(halvren::device::Family::Velk);
  halvren::device::DLLFunctionManager manager{fs::path(HALVREN_BIN_DIR)};
  auto device = halvren::mouse::LibraryMouseDevice(manager, halvren::device::Family::Velk);
  ASSERT_TRUE(halvren::mouse::ReadMacros(fresh, *device));
  EXPECT_EQ(fresh.macros.back().name, L"Twice");
  EXPECT_EQ(fresh.macros.back().data, lib.records[0]->data);
  std::uint8_t t = 0, p1 = 0, p2 = 0, p3 = 0;
  ASSERT_EQ(device->GetButton(3, 3, &t, &p1, &p2, &p3), 0);
  EXPECT_EQ(p1 << 8 | p2, newId) << "the third profile's button on the device";
}

TEST_F(VelkMacroPageTest, DamagedLibraryFileLoadsAndIsReported) {
  UseFilePage();
  fs::create_directories(Base());
  auto bytes = FileOf({{L"Good", {0xA1, 0x21, 0xFC, 0x00}}});
  bytes.resize(bytes.size() + 17, 0x55);
  std::ofstream(LibraryFile(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
  std::wstring told;
  backend->SetModalScript(L"MessageBox", [&](kit::Window& w) {
    told = w.FindControl(L"label_display")->GetText();
    hl::Click(w.FindControl(L"btn_ok"));
  });
  ASSERT_TRUE(OpenMacroTab());
  backend->Pump();
  EXPECT_NE(told.find(L"MacroMouseVelkData.hex"), std::wstring::npos) << kit::ToUtf8(told);
  ASSERT_EQ(Names()->RowCount(), 1);
  EXPECT_EQ(Names()->RowText(0), L"Good");
}

TEST_F(VelkMacroPageTest, FullMacroRefusesOneRowMoreWithAMessage) {
  UseFilePage();
  fs::create_directories(Base());
  // 5 + 216 + 3 is not below 224: loop header, 108 key rows of two bytes.
  std::vector<std::uint8_t> data = {0xFD, 0x01};
  for (int i = 0; i < 108; ++i) data.insert(data.end(), {0x82, 0x04});
  data.insert(data.end(), {0xFC, 0x00});
  const auto file = FileOf({{L"Full", data}});
  std::ofstream(LibraryFile(), std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                        static_cast<std::streamsize>(file.size()));
  ASSERT_TRUE(OpenMacroTab());
  ASSERT_TRUE(ClickRow(Names(), 0));
  int messages = 0;
  backend->SetModalScript(L"MessageBox", [&](kit::Window& w) {
    ++messages;
    hl::Click(w.FindControl(L"btn_ok"));
  });
  ASSERT_TRUE(hl::SelectComboItem(FindAs<kit::Combo>(L"macro_insert_combo_Velk"), 3));
  backend->Pump();
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(Content()->RowCount(), 108);
  EXPECT_EQ(FileBytes(LibraryFile()), file);
}

// ---- every family: the macro tab's layouts, its commands and the button dialog's macros ----------

using halvren::device::Family;
namespace emu = halvren::emu;

constexpr Family kMouseFamilies[] = {Family::Velk, Family::Dorn, Family::Quill, Family::Brisa, Family::Brisa_Driver};

std::string FamilyName(const ::testing::TestParamInfo<Family>& info) {
  return std::string(halvren::device::Info(info.param).tag);
}

bool IsBrisaFamily(Family f) { return f == Family::Brisa || f == Family::Brisa_Driver; }

class FamilyMacroTab : public VelkMacroPageTest, public ::testing::WithParamInterface<Family> {
 public:
  FamilyMacroTab() { family = GetParam(); }

 protected:
  // The records of a group file as the family reads them: name and rows.
  struct Stored {
    std::wstring name;
    std::vector<std::pair<int, int>> rows;  // type, value
    bool operator==(const Stored&) const = default;
  };
  std::vector<Stored> GroupOf(const std::string& file) const {
    mc::MacroLibrary lib(MacroFamily());
    mc::MacroPaths paths;
    paths.base = Base();
    EXPECT_TRUE(mc::LoadLibraryFile(lib, GroupFile(file).wstring(), true, paths)) << file;
    std::vector<Stored> out;
    for (const auto& r : lib.records) out.push_back({r->name, RowsOf(mc::DecodeMacroRows(MacroFamily(), r->data).rows)});
    return out;
  }
  static std::vector<std::pair<int, int>> RowsOf(const std::vector<mc::MacroRow>& rows) {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : rows) out.emplace_back(r.type, r.value);
    return out;
  }
  // The rows the family keeps of `rows` (the Brisa families keep delays in steps of 8 ms).
  std::vector<std::pair<int, int>> AsStored(const std::vector<std::pair<int, int>>& rows) const {
    std::vector<mc::MacroRow> in;
    for (const auto& [t, v] : rows) in.push_back({L"", t, v});
    return RowsOf(mc::DecodeMacroRows(MacroFamily(), mc::EncodeMacro(MacroFamily(), in, mc::MacroLoop{mc::kLoopCount, 1})).rows);
  }
  // The macro dialog's next appearance runs `script`, which must close it.
  void NextDialog(std::function<void(kit::Window&)> script) {
    backend->SetModalScript(DialogClass(), [this, script](kit::Window& w) {
      script(w);
      backend->Pump();
    });
  }
  kit::Edit* Edit(kit::Window& w, std::wstring_view base) const { return dynamic_cast<kit::Edit*>(w.FindControl(N(base))); }
  void Replace(kit::Window& w, std::wstring_view base, const std::wstring& text) const {
    kit::Edit* edit = Edit(w, base);
    ASSERT_NE(edit, nullptr);
    edit->SetText(L"");
    hl::TypeText(edit, text);
  }
};

// Every layout the macro tab and its dialogs name is in the skin and builds; the macro dialog
// opens for the family with its own control names.
using MacroLayoutsOfTheFamily = FamilyMacroTab;

TEST_P(MacroLayoutsOfTheFamily, ExistBuildAndTheDialogOpens) {
  struct Lists final : kit::IDialogBuilderCallback {
    kit::Control* CreateControl(std::wstring_view className) override {
      return kit::EqualsNoCase(className, L"MacroList") ? new MacroListUI() : nullptr;
    }
  } lists;
  const std::vector<std::wstring> layouts = {
      mc::pages::MacroPageLayout(MacroFamily(), mc::MacroPageKind::File),
      mc::pages::MacroPageLayout(MacroFamily(), mc::MacroPageKind::Folder),
      mc::pages::kMacroNameMenu,
      mc::pages::kMacroContentMenu,
      mc::pages::kMacroEditLayout,
      halvren::keys::KeyEditLayout(family),
  };
  for (const std::wstring& layout : layouts) {
    SCOPED_TRACE(kit::ToUtf8(layout));
    std::wstring relative = layout;
    std::replace(relative.begin(), relative.end(), L'\\', L'/');
    EXPECT_TRUE(fs::exists(programDir / "res" / "Skin" / relative));
    EXPECT_TRUE(kit::ParseXmlFile(kit::JoinPath(kit::PaintManager::GetResourcePath(), layout)).ok);
  }
  // The pages' layouts build with their lists.
  for (auto kind : {mc::MacroPageKind::File, mc::MacroPageKind::Folder}) {
    kit::PaintManager manager;
    kit::DialogBuilder builder;
    kit::Control* root = builder.Create(mc::pages::MacroPageLayout(MacroFamily(), kind), &lists, &manager);
    ASSERT_NE(root, nullptr) << kit::ToUtf8(builder.GetError());
    manager.AttachDialog(root);
    EXPECT_NE(dynamic_cast<MacroListUI*>(manager.FindControl(N(L"Macro_Info_list"))), nullptr);
    EXPECT_NE(dynamic_cast<MacroListUI*>(manager.FindControl(N(L"Macro_Content_list"))), nullptr);
  }
  int opened = 0;
  NextDialog([&](kit::Window& w) {
    ++opened;
    for (const wchar_t* base : {L"result_value", L"result_value2", L"result_mouse_combo", L"waring_messgae",
                                L"x_value_message", L"y_value_message", L"btn_ok", L"btn_cancel", L"btn_colse"}) {
      EXPECT_NE(w.FindControl(N(base)), nullptr) << kit::ToUtf8(N(base));
    }
    hl::TypeText(Edit(w, L"result_value"), L"Name");
    hl::Click(w.FindControl(N(L"btn_ok")));
  });
  mc::pages::MacroEditAnswer answer;
  EXPECT_TRUE(mc::pages::AskMacroEdit(nullptr, MacroFamily(), mc::pages::kEditNewName, answer));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(answer.first, L"Name");
}

INSTANTIATE_TEST_SUITE_P(Families, MacroLayoutsOfTheFamily, ::testing::ValuesIn(kMouseFamilies), FamilyName);

// Add with nothing chosen makes a group, Add in it a macro; a key, a delay and a click are
// inserted, rows edited (the dialog opening on the row's value), one deleted, the macro renamed
// (the dialog opening on its name) and deleted: the group file after each step.
using MacroTabCommands = FamilyMacroTab;

TEST_P(MacroTabCommands, EveryLibraryAndEditorCommandReachesTheGroupFile) {
  ASSERT_TRUE(OpenMacroTab());
  ASSERT_EQ(Names()->RowCount(), 0) << "no group yet";
  AnswerDialog(L"Work");
  ASSERT_TRUE(hl::Click(FindN(L"AddMacroButton")));
  backend->Pump();
  ASSERT_TRUE(fs::exists(GroupFile("Work.hex"))) << "Add with nothing chosen makes a group";
  EXPECT_TRUE(GroupOf("Work.hex").empty());
  ASSERT_GE(RowOf(Names(), L"Work"), 0);
  EXPECT_EQ(Macros()->SelectedGroup(), L"Work.hex") << "the new group is chosen";

  AnswerDialog(L"Fire");
  ASSERT_TRUE(hl::Click(FindN(L"AddMacroButton")));
  backend->Pump();
  ASSERT_EQ(GroupOf("Work.hex").size(), 1u);
  EXPECT_EQ(GroupOf("Work.hex")[0].name, L"Fire");
  ASSERT_TRUE(ClickRow(Names(), RowOf(Names(), L"Fire")));

  // Insert: a key press (A), a delay of 120 ms, a left click.
  auto* insert = FindAs<kit::Combo>(N(L"macro_insert_combo"));
  NextDialog([&](kit::Window& w) {
    hl::PressKey(hl::WindowOf(w.FindControl(N(L"btn_ok"))), kVkKeyA);
    EXPECT_EQ(w.FindControl(N(L"result_value"))->GetText(), L"A");
    hl::Click(w.FindControl(N(L"btn_ok")));
  });
  ASSERT_TRUE(hl::SelectComboItem(insert, 0));
  backend->Pump();
  NextDialog([&](kit::Window& w) {
    EXPECT_EQ(w.FindControl(N(L"result_value"))->GetText(), L"50");
    Replace(w, L"result_value", L"120");
    hl::Click(w.FindControl(N(L"btn_ok")));
  });
  ASSERT_TRUE(hl::SelectComboItem(insert, 2));
  backend->Pump();
  ASSERT_TRUE(hl::SelectComboItem(insert, 3));
  backend->Pump();
  EXPECT_EQ(GroupOf("Work.hex")[0].rows,
            AsStored({{0x82, 0x04}, {0xFE, 120}, {0xA1, 0xA1}, {0xFE, 50}, {0x21, 0x21}}));

  // Edit: the delay opens on 120 and becomes 200; the key opens on A and becomes B.
  ASSERT_TRUE(ClickRow(Content(), 1));
  NextDialog([&](kit::Window& w) {
    EXPECT_EQ(w.FindControl(N(L"result_value"))->GetText(), L"120");
    Replace(w, L"result_value", L"200");
    hl::Click(w.FindControl(N(L"btn_ok")));
  });
  ASSERT_TRUE(Menu(Content(), 1, L"menu_Content_Edit"));
  NextDialog([&](kit::Window& w) {
    EXPECT_EQ(w.FindControl(N(L"result_value"))->GetText(), L"A");
    hl::PressKey(hl::WindowOf(w.FindControl(N(L"btn_ok"))), kVkKeyB);
    hl::Click(w.FindControl(N(L"btn_ok")));
  });
  ASSERT_TRUE(Menu(Content(), 0, L"menu_Content_Edit"));
  // Delete: the left press.
  AnswerDialog(L"");
  ASSERT_TRUE(Menu(Content(), 2, L"menu_Content_Delete"));
  EXPECT_EQ(GroupOf("Work.hex")[0].rows, AsStored({{0x82, 0x05}, {0xFE, 200}, {0xFE, 50}, {0x21, 0x21}}));

  // Rename: the dialog opens on the name.
  NextDialog([&](kit::Window& w) {
    EXPECT_EQ(w.FindControl(N(L"result_value"))->GetText(), L"Fire");
    Replace(w, L"result_value", L"Burst");
    hl::Click(w.FindControl(N(L"btn_ok")));
  });
  ASSERT_TRUE(Menu(Names(), RowOf(Names(), L"Fire"), L"menu_Name_ChangeName"));
  ASSERT_EQ(GroupOf("Work.hex").size(), 1u);
  EXPECT_EQ(GroupOf("Work.hex")[0].name, L"Burst");

  AnswerDialog(L"");
  ASSERT_TRUE(ClickRow(Names(), RowOf(Names(), L"Burst")));
  ASSERT_TRUE(hl::Click(FindN(L"DeleteMacroButton")));
  backend->Pump();
  EXPECT_TRUE(GroupOf("Work.hex").empty());
  EXPECT_EQ(RowOf(Names(), L"Burst"), -1);
}

INSTANTIATE_TEST_SUITE_P(Families, MacroTabCommands, ::testing::ValuesIn(kMouseFamilies), FamilyName);

// The button dialog's macros: the groups and their macros are offered; a macro goes on the mouse
// whole (Quill's up to its 488 bytes); another macro for the same button takes the first one off
// the mouse; a group chosen instead of a macro is refused with a message.
class ButtonDialogMacros : public FamilyMacroTab {
 protected:
  // Key presses and releases of `pairs` keys, looping once, as the family stores them.
  std::vector<std::uint8_t> KeyMacro(int pairs, std::uint8_t key) const {
    std::vector<mc::MacroRow> rows;
    for (int i = 0; i < pairs; ++i) {
      rows.push_back({L"", 0x82, key});
      rows.push_back({L"", 0x02, key});
    }
    return mc::EncodeMacro(MacroFamily(), rows, mc::MacroLoop{mc::kLoopCount, 1}, mc::kBrisaStop);
  }
  // As many key pairs as the family's space allows (more than 224 bytes on Quill).
  int LongestPairs() const { return static_cast<int>((Format().spaceLimit - 13 - 4) / 4); }
  emu::Family Emu() const { return static_cast<emu::Family>(static_cast<int>(family)); }
  // The macros the mouse holds: name and the bytes it keeps.
  std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> OnMouse() const {
    const emu::Image image = DeviceImage();
    const auto stored = IsBrisaFamily(family) ? emu::BrisaMacros(Emu(), image) : emu::VdqMacros(Emu(), image);
    std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> out;
    for (const auto& m : stored) out.emplace_back(mc::DecodeNameField(m.name.data(), m.name.size()), m.data);
    return out;
  }
  std::vector<std::wstring> NamesOnMouse() const {
    std::vector<std::wstring> names;
    for (const auto& m : OnMouse()) names.push_back(m.first);
    return names;
  }
  int ActiveTable() const { return mouse != nullptr ? mouse->Model().ActiveTable() : brisa->Common().ActiveTable(); }
  // The name of the mouse's macro that button `button` (1-based) of the active table plays.
  std::wstring ButtonPlays(int button) const {
    const emu::Image image = DeviceImage();
    const std::size_t at = emu::KeyEntryAt(Emu(), ActiveTable(), button - 1);
    const int id = image[at + 1] << 8 | image[at + 2];
    const auto stored = IsBrisaFamily(family) ? emu::BrisaMacros(Emu(), image) : emu::VdqMacros(Emu(), image);
    for (const auto& m : stored) {
      if (m.id == id) return mc::DecodeNameField(m.name.data(), m.name.size());
    }
    return L"";
  }
  // Chooses the tree row `row` of the macro category and OK.
  void ChooseMacro(int button, int row) {
    backend->SetModalScript(L"KeyEdit" + std::wstring(halvren::device::Info(family).controlSuffix), [this, row](kit::Window& w) {
      EXPECT_TRUE(hl::Click(w.FindControl(N(L"base_macro_setting"))));
      backend->Pump();
      auto* tree = dynamic_cast<kit::TreeView*>(w.FindControl(N(L"result_macro_folder_value")));
      ASSERT_NE(tree, nullptr);
      EXPECT_TRUE(tree->IsVisible()) << "the macro category shows the groups";
      ASSERT_TRUE(hl::SelectListItem(tree, row));
      const std::size_t told = messages.size();
      EXPECT_TRUE(hl::Click(w.FindControl(N(L"btn_ok"))));
      backend->Pump();
      if (messages.size() > told) {
        EXPECT_TRUE(hl::Click(w.FindControl(N(L"btn_cancel"))));
      }
    });
    ASSERT_TRUE(hl::Click(Find(N(L"profile_key", button))));
    ASSERT_TRUE(Settle());
    // The Brisa pages send their button tables to the mouse with their write button.
    if (IsBrisaFamily(family)) {
      ASSERT_TRUE(hl::Click(FindN(L"write_data")));
      backend->Pump();
      ASSERT_TRUE(Settle());
    }
  }
  std::vector<std::wstring> messages;
};

TEST_P(ButtonDialogMacros, ReplacedMacroLeavesTheMouseAndAGroupIsRefused) {
  const auto longMacro = KeyMacro(LongestPairs(), 0x04);
  const auto one = KeyMacro(1, 0x05);
  {
    mc::MacroList group;
    group.push_back(std::make_unique<mc::MacroRecord>(mc::MacroRecord{L"Long", longMacro, -1}));
    group.push_back(std::make_unique<mc::MacroRecord>(mc::MacroRecord{L"One", one, -1}));
    fs::create_directories(GroupFile("Work.hex").parent_path());
    ASSERT_TRUE(mc::SaveLibraryFile(group, GroupFile("Work.hex"), Format().dataBytes, Format().nameBytes));
  }
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  hooks->realDialogs = true;
  backend->SetModalScript(L"MessageBox", [this](kit::Window& box) {
    messages.push_back(box.FindControl(L"label_display")->GetText());
    EXPECT_TRUE(hl::Click(box.FindControl(L"btn_ok")));
  });
  const std::size_t factory = OnMouse().size();

  // The tree: "Work" (row 0), "Long" (1), "One" (2).
  ChooseMacro(4, 1);
  EXPECT_TRUE(messages.empty()) << kit::ToUtf8(messages.empty() ? L"" : messages[0]);
  ASSERT_EQ(OnMouse().size(), factory + 1);
  EXPECT_EQ(OnMouse().back().first, L"Long");
  EXPECT_EQ(OnMouse().back().second, longMacro) << "the whole macro is on the mouse";
  if (family == Family::Quill) {
    EXPECT_GT(longMacro.size(), 224u);
  }
  EXPECT_EQ(ButtonPlays(4), L"Long");

  // Another macro for the same button: the first leaves the mouse.
  ChooseMacro(4, 2);
  EXPECT_TRUE(messages.empty());
  const auto names = NamesOnMouse();
  EXPECT_EQ(std::count(names.begin(), names.end(), L"Long"), 0) << "no button uses Long any more";
  EXPECT_EQ(std::count(names.begin(), names.end(), L"One"), 1);
  EXPECT_EQ(names.size(), factory + 1);
  EXPECT_EQ(ButtonPlays(4), L"One");

  // The group itself (a click on a group opens or closes it, it chooses no macro): refused with a
  // message, the button keeps its macro.
  const emu::Image before = DeviceImage();
  ChooseMacro(4, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], kit::TextTable::Global().Translate(L"*250"));
  EXPECT_EQ(DeviceImage(), before);
  EXPECT_EQ(ButtonPlays(4), L"One");
}

INSTANTIATE_TEST_SUITE_P(Families, ButtonDialogMacros, ::testing::ValuesIn(kMouseFamilies), FamilyName);

}  // namespace
}  // namespace velktest
