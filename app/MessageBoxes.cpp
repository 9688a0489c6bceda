#include "app/MessageBoxes.h"

#include "device/Notifications.h"

namespace app {

WarrningMessage::WarrningMessage(kit::Window* owner, std::wstring text) : owner_(owner), text_(std::move(text)) {}

void WarrningMessage::InitWindow() {
  // The layout gives the size; the box is centred on its owner's window rectangle.
  CenterWindow();
  if (kit::Control* label = FindControl(L"label_display")) label->SetText(text_);
}

void WarrningMessage::Notify(kit::Notification& msg) {
  if (!msg.Is(kit::notify::kClick)) return;
  if (msg.From(L"btn_ok")) {
    Close(kit::msg::kIdOk);
  } else if (msg.From(L"btn_cancel") || msg.From(L"btn_colse")) {
    Close(kit::msg::kIdCancel);
  }
}

bool WarrningMessage::ShowModal() {
  kit::NativeHandle owner = owner_ != nullptr ? owner_->GetHWND() : nullptr;
  if (Create(owner, L"", kit::WindowKind::kPopup, true) == nullptr) {
    delete this;
    return false;
  }
  // The window deletes this object on its final message.
  return kit::Window::ShowModal() == kit::msg::kIdOk;
}

bool WarrningMessage::Show(kit::Window* owner, const std::wstring& text) {
  return (new WarrningMessage(owner, text))->ShowModal();
}

void ReadProgress::InitWindow() { CenterWindow(); }

bool ReadProgress::Open() {
  kit::NativeHandle owner = owner_ != nullptr ? owner_->GetHWND() : nullptr;
  if (Create(owner, text_, kit::WindowKind::kPopup, false, kit::Rect{0, 0, kWidth, kHeight}, true) == nullptr) {
    delete this;
    return false;
  }
  // Layout units: as large as the rest of the window at the window's scale.
  ResizeClient(GetPaintManager().Scale(kWidth), GetPaintManager().Scale(kHeight));
  CenterWindow();
  ShowWindow(true, false);
  return true;
}

std::intptr_t ReadProgress::HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                          bool& handled) {
  (void)wParam;
  (void)lParam;
  if (msg == halvren::device::UM_JOB_END) {
    // A second job end while closing changes nothing (Close ignores it).
    Close(kit::msg::kIdOk);
    handled = true;
    return 0;
  }
  handled = false;
  return 0;
}

}  // namespace app
