// The shared message box and the progress box of device jobs.
#pragma once

#include <string>

#include "kit/Kit.h"

namespace app {

// A skinned modal message box. Construct it with new; ShowModal runs it, deletes it and returns
// true only when the user pressed "btn_ok".
class WarrningMessage : public kit::Window {
 public:
  // `owner`: the window it is centred on and disables while it runs (may be null).
  WarrningMessage(kit::Window* owner, std::wstring text);

  std::wstring GetWindowClassName() const override { return L"MessageBox"; }
  std::wstring GetSkinFile() override { return L"XML\\MessageBox.xml"; }
  void InitWindow() override;
  void Notify(kit::Notification& msg) override;
  void OnFinalMessage() override { delete this; }

  bool ShowModal();

  // new WarrningMessage(owner, text) and ShowModal in one.
  static bool Show(kit::Window* owner, const std::wstring& text);

 private:
  kit::Window* owner_;
  std::wstring text_;
};

// The progress box: a topmost pop-up over the main window while a device job runs. It closes
// itself when it receives the job end (1002) and deletes itself afterwards.
class ReadProgress : public kit::Window {
 public:
  static constexpr int kWidth = 544;
  static constexpr int kHeight = 394;

  explicit ReadProgress(kit::Window* owner) : owner_(owner) {}

  std::wstring GetWindowClassName() const override { return L"ReadProgress"; }
  std::wstring GetSkinFile() override { return L"XML\\ProgressBox.xml"; }
  void InitWindow() override;
  std::intptr_t HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam, bool& handled) override;
  void OnFinalMessage() override { delete this; }

  // Creates the visible topmost pop-up, 544 x 394, centred over the owner. False (and the object
  // deleted) when the window cannot be created.
  bool Open();

 private:
  kit::Window* owner_;
  std::wstring text_;  // always empty
};

}  // namespace app
