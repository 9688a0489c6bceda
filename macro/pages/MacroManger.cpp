/*
 * Shows the Tarn family's macro page in a modal popup. CreateControl hands each layout element to
 * CreateMacroPage and keeps the page it makes. OK keeps a running recording's rows and closes with
 * 1; cancel or close discards the recording and closes with 2.
 */
#include "macro/pages/MacroManger.h"

#include "macro/pages/MacroManagerPage.h"

namespace halvren::macro::pages {

void MacroManger::Run() {
  kit::NativeHandle owner = owner_ != nullptr ? owner_->GetHWND() : nullptr;
  if (Create(owner, L"", kit::WindowKind::kPopup, true) == nullptr) return;
  ShowModal();
}

kit::Control* MacroManger::CreateControl(std::wstring_view className) {
  MacroManagerPage* page = CreateMacroPage(className, MacroFamily::Tarn, this);
  // Remembers the page only when one is made, so other elements built later leave it set.
  if (page != nullptr) page_ = page;
  return page;
}

void MacroManger::InitWindow() {
  CenterWindow();
  if (kit::Window::GetScreenWidth() > 2560) {
    // Screens wider than 2560 get scale 150, and the window is centred again at the new scale.
    pm_.SetScale(150);
    CenterWindow();
  }
}

void MacroManger::Notify(kit::Notification& msg) {
  if (!msg.Is(kit::notify::kClick) || msg.sender == nullptr) return;
  if (msg.From(L"okbtn")) {
    if (page_ != nullptr) page_->Recorder().Stop();
    Close(1);
  } else if (msg.From(L"cancelbtn") || msg.From(L"closebtn")) {
    if (page_ != nullptr) page_->Recorder().Abandon();
    Close(2);
  }
}

}  // namespace halvren::macro::pages
