// Pop-up menus built from a layout file: <Menu> (or <Window><Menu>) holding <MenuElement name="..." text="..."/>.
// A click on an element sends, to the window that opened the menu, a queued notification whose type is the
// element's name (sender: the control given to Show, when it still exists), then the menu closes.
#pragma once

#include <string>

#include "kit/Controls.h"
#include "kit/Window.h"

namespace kit {

class MenuList : public VerticalLayout {
 public:
  std::wstring_view GetClass() const override { return L"Menu"; }
};

class MenuElement : public Button {
 public:
  MenuElement();
  std::wstring_view GetClass() const override { return L"MenuElement"; }
  Size EstimateSize(Size available) override;
};

class MenuWindow : public Window {
 public:
  // Opens the menu at `screenPt`; the window deletes itself when it closes. nullptr when the file cannot be
  // built (the error is reported with file and line).
  static MenuWindow* Show(PaintManager& owner, Point screenPt, const std::wstring& xmlFile, Control* sender = nullptr);
  std::wstring GetWindowClassName() const override { return L"KitMenu"; }
  std::wstring GetSkinFile() override { return file_; }
  void Notify(Notification& msg) override;
  void OnFocus(bool gained) override;
  void OnKey(const KeyInput& input) override;  // Escape closes the menu without choosing
  void OnFinalMessage() override;
  // The open menus (most recent last), for tests and for closing them all.
  static std::vector<MenuWindow*> OpenMenus();

 private:
  MenuWindow(PaintManager& owner, std::wstring file, Control* sender);
  ~MenuWindow() override;
  UiPoster ownerPoster_;
  PaintManager* owner_;
  std::wstring file_;
  std::wstring senderName_;
};

}  // namespace kit
