// The macro tab of the Velk page over the headless kit and the emulated Velk mouse: both page
// kinds, driven through their lists, menus, buttons and the MacroEdit_Velk dialog, with the files
// they leave in the macro folder compared byte for byte and the device read back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "VelkPageFixture.h"
#include "kit/Menu.h"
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
namespace hl = kit::headless;
using mc::pages::MacroListUI;

std::vector<std::uint8_t> FileOf(const std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>>& records) {
  mc::MacroList list;
  for (const auto& [name, data] : records) list.push_back(std::make_unique<mc::MacroRecord>(mc::MacroRecord{name, data, -1}));
  return mc::SerializeMacroRecords(list, 16, 224);
}

class VelkMacroPageTest : public VelkPageTest {
 protected:
  void SetUp() override {
    VelkPageTest::SetUp();
    mc::ProcessMacroLibrary(mc::MacroFamily::Velk).records.clear();
    mc::ProcessMacroLibrary(mc::MacroFamily::Velk).groups.clear();
  }
  fs::path Base() const { return root / "Norvela_MacroBin"; }
  fs::path LibraryFile() const { return Base() / "MacroMouseVelkData.hex"; }
  fs::path GroupFile(const std::string& name) const { return Base() / "MacroMouseVelkData" / name; }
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
    if (!hl::Click(Find(L"macro_manager_Velk"))) return false;
    backend->Pump();
    return page->MacroPage() != nullptr && Names() != nullptr;
  }
  mc::pages::MacroManagerPage* Macros() const { return page->MacroPage(); }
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
  // The next MacroEdit_Velk answers with `text` in its first edit (or just OK).
  void AnswerDialog(const std::wstring& text, bool ok = true) {
    backend->SetModalScript(L"MacroEdit_Velk", [text, ok](kit::Window& w) {
      if (!text.empty()) hl::TypeText(dynamic_cast<kit::Edit*>(w.FindControl(L"result_value_Velk")), text);
      hl::Click(w.FindControl(ok ? L"btn_ok_Velk" : L"btn_cancel_Velk"));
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

}  // namespace
}  // namespace velktest
