// The macro pages of the mouse families: the library of the family on top (a flat list of macros
// on the file page, groups with their macros on the folder page) and the editor of the selected
// macro below it (its rows, the insert menu, the loop setting).
//
// A family page's control factory makes one for its layout tag (CreateMacroPage; the keyboard's
// macro window MacroManger asks for "MacroSettingFilePage_Tarn"):
//   "MacroSettingFilePage_<Family>"   -> MacroMangerFile_<Family>
//   "MacroSettingFolderPage_<Family>" -> MacroMangerFolder_<Family> / MacroManagerFolder_<Family>
// and the family's process-wide page-kind flag records which one.
//
// The library is loaded when the page joins its window; every change is saved at once and, for a
// macro on the device, brought to the device first (the family page gives the device side, see
// SetDeviceSide; without it nothing is on the device). What goes wrong is told in the skin's
// message box. UI thread only.
//
// Below the rows, the recorder (MacroRecorderPanel) records real input into the selected macro.
// While it records, the library commands, the name list and the editing controls are locked; the
// recording ends, and its rows are kept, when the record button is clicked again, when the page
// is no longer shown (another tab or another device page), when the family's device is lost, and
// when the macro has no more room. A page that goes away while recording keeps nothing of it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/Kit.h"
#include "macro/MacroPageModel.h"
#include "macro/pages/MacroListUI.h"
#include "macro/pages/MacroRecorderPanel.h"

namespace halvren::macro::pages {

class MacroManagerPage : public kit::Container, public kit::INotifyUI, public kit::IDialogBuilderCallback {
 public:
  MacroManagerPage(kit::Window* parent, MacroFamily family, MacroPageKind kind);
  ~MacroManagerPage() override;

  std::wstring_view GetClass() const override { return L"MacroManagerPage"; }
  void DoInit() override;
  void Notify(kit::Notification& msg) override;
  kit::Control* CreateControl(std::wstring_view className) override;

  // The device side: what the transfer needs, asked before every change (a default target when
  // the device is not connected).
  void SetDeviceSide(std::function<TransferTarget()> side) { deviceSide_ = std::move(side); }
  // After the family page read its device: which library macros are on it.
  void OnDeviceRead();
  // Where the files are (by default: the program's macro folder and the program folder).
  void SetPaths(MacroPaths paths) {
    paths_ = std::move(paths);
    pathsGiven_ = true;
  }

  // --- what the page holds (for the family page and tests)
  MacroFamily Family() const { return family_; }
  MacroPageKind Kind() const { return kind_; }
  MacroLibraryModel* Model() { return model_.get(); }
  MacroEditor& Editor() { return editor_; }
  MacroListUI* NameList() const { return names_; }
  MacroListUI* ContentList() const { return content_; }
  MacroRecorderPanel& Recorder() { return *recorder_; }
  const MacroLoadReport& LoadReport() const { return loadReport_; }
  // The macro of the selected name row (index -1: none; a group row gives the group alone).
  MacroRef Selected() const;
  std::wstring SelectedGroup() const;

  // --- commands (the menus and buttons call these)
  void NewMacro();
  void NewGroup();
  void RenameMacro();
  void DeleteSelected();
  void ImportLibrary();
  void ExportLibrary();
  void ImportSingle();
  void ExportSingle();
  void InsertEvent(int kind);
  void EditEvent();
  void DeleteEvent();
  void SetLoopMode(int mode);

  // Fills the name list from the library; keeps the selection on the macro (or group) of `keep`.
  void FillNames(const MacroRef& keep = {});
  // Shows the selected macro's rows and loop setting.
  void ShowSelected();

 private:
  std::wstring Name(std::wstring_view base) const;
  kit::Control* Part(std::wstring_view base) const;
  kit::Window* Owner() const { return parent_; }
  void PrepareTransfer();
  // Encodes the rows into the selected macro, brings it to the device and saves; on a refusal
  // the rows go back to what the macro holds.
  void ApplyRows();
  void Tell(MacroOpStatus status, const std::wstring& detail = {});
  void ShowLoop();
  void UpdateCountEdit();
  void OpenMenu(kit::Notification& msg);
  bool ChooseFile(bool save, std::filesystem::path& path);
  void SelectMacro(const MacroRef& ref);
  // The recorder's side of the page.
  void LockForRecording(bool recording);
  void ShowRecordedRows();
  // Shown: the page and every container above it are visible.
  bool Shown() const;

  kit::Window* parent_;
  MacroFamily family_;
  MacroPageKind kind_;
  MacroPaths paths_;
  std::unique_ptr<MacroLibraryModel> model_;
  MacroEditor editor_;
  MacroLoadReport loadReport_;
  std::function<TransferTarget()> deviceSide_;
  MacroListUI* names_ = nullptr;
  MacroListUI* content_ = nullptr;
  std::vector<std::wstring> groupOrder_;  // folder page: group of each group index
  MacroRef shown_;                        // the macro whose rows are shown
  bool treeBuilt_ = false;
  bool pathsGiven_ = false;
  std::unique_ptr<MacroRecorderPanel> recorder_;
};

// The page classes by the names the family pages know them by.
#define HALVREN_MACRO_PAGE_CLASS(Name, Fam, Kind)                                              \
  class Name final : public MacroManagerPage {                                                 \
   public:                                                                                     \
    explicit Name(kit::Window* parent) : MacroManagerPage(parent, MacroFamily::Fam, MacroPageKind::Kind) {} \
  };
HALVREN_MACRO_PAGE_CLASS(MacroMangerFile_Velk, Velk, File)
HALVREN_MACRO_PAGE_CLASS(MacroMangerFile_Dorn, Dorn, File)
HALVREN_MACRO_PAGE_CLASS(MacroMangerFile_Quill, Quill, File)
HALVREN_MACRO_PAGE_CLASS(MacroMangerFile_Brisa, Brisa, File)
HALVREN_MACRO_PAGE_CLASS(MacroMangerFile_Brisa_Driver, Brisa_Driver, File)
HALVREN_MACRO_PAGE_CLASS(MacroMangerFile_Tarn, Tarn, File)  // the keyboard window's page (MacroManger)
HALVREN_MACRO_PAGE_CLASS(MacroMangerFolder_Velk, Velk, Folder)
HALVREN_MACRO_PAGE_CLASS(MacroMangerFolder_Quill, Quill, Folder)
HALVREN_MACRO_PAGE_CLASS(MacroManagerFolder_Dorn, Dorn, Folder)
HALVREN_MACRO_PAGE_CLASS(MacroManagerFolder_Brisa, Brisa, Folder)
HALVREN_MACRO_PAGE_CLASS(MacroManagerFolder_Brisa_Driver, Brisa_Driver, Folder)
#undef HALVREN_MACRO_PAGE_CLASS

// The name list's rows of a library (a group row, then its macros, on the folder page);
// `groupOrder` gets the group of each group index.
std::vector<MacroListRow> NameRows(const MacroLibrary& library, MacroPageKind kind,
                                   std::vector<std::wstring>& groupOrder);
// The content list's rows of the macro in the editor (texts are built when drawn).
std::vector<MacroListRow> ContentRows(const MacroEditor& editor);
// The shown text of editor row `index`: the row markup without its spacing and icon part.
std::wstring ContentRowText(const MacroEditor& editor, int index, const keys::TextLookup& texts);

// The layouts a macro page builds and opens: its own (file or folder page; the keyboard window's
// page is a file page) and its two menus. Its dialog's is kMacroEditLayout (MacroEdit.h).
std::wstring MacroPageLayout(MacroFamily family, MacroPageKind kind);
inline constexpr wchar_t kMacroNameMenu[] = L"XML\\MacroNameMenu.xml";
inline constexpr wchar_t kMacroContentMenu[] = L"XML\\MacroContentMenu.xml";

// The family page's factory step: a macro page for "MacroSettingFilePage_<tag>" or
// "MacroSettingFolderPage_<tag>" of the family (recording the kind in the family's flag), else
// nullptr.
MacroManagerPage* CreateMacroPage(std::wstring_view elementName, MacroFamily family, kit::Window* parent);

}  // namespace halvren::macro::pages
