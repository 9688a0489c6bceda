// MacroManger: the keyboard's macro window (window class "MacroManagerPage", layout
// "XML\MacroManagerPage.xml"), opened by the keyboard page. It holds the keyboard's macro page
// (MacroMangerFile_Tarn, the file page of the mouse families with controls without a family
// suffix: the name list "listex", the content list "listex1") over the keyboard library
// "MacroKeyBoardData_Brisa.hex". Every change is saved at once; the keyboard gets its macros
// when the keyboard page writes. "okbtn", "cancelbtn" and "closebtn" close the window.
//
// The recorder ("recordButton", "delay_record", "delay_setting", "delay_no", "delay_edit") records
// into the selected macro as on the mouse pages. A recording still running when the window closes
// ends there: "okbtn" keeps its rows, "cancelbtn" and "closebtn" keep nothing of it.
#pragma once

#include <string>

#include "kit/Kit.h"

namespace halvren::macro::pages {

class MacroManagerPage;

class MacroManger : public kit::Window {
 public:
  explicit MacroManger(kit::Window* owner) : owner_(owner) {}

  // Runs the window modally over the owner.
  void Run();

  std::wstring GetWindowClassName() const override { return L"MacroManagerPage"; }
  std::wstring GetSkinFile() override { return L"XML\\MacroManagerPage.xml"; }
  kit::Control* CreateControl(std::wstring_view className) override;
  void InitWindow() override;
  void Notify(kit::Notification& msg) override;

  MacroManagerPage* Page() const { return page_; }

 private:
  kit::Window* owner_;
  MacroManagerPage* page_ = nullptr;  // owned by the control tree
};

}  // namespace halvren::macro::pages
