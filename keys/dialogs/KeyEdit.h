// The button assignment dialog: one design for every mouse family, each family with its own
// layout ("XML\KeyEdit_<family>.xml", control names ending in the family's suffix) and its own
// rules (keys/KeyEditRules.h). The page opens it for one button; it edits that button's
// assignment in place and answers true when the assignment was changed by OK.
//
// The keyboard category captures keys pressed anywhere on the desktop through a system-wide
// keyboard hook that only watches (the keys still reach the application they were meant for);
// the hook runs only while that category is chosen and the dialog is open.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "keys/KeyCapture.h"
#include "keys/dialogs/DesktopKeyPresses.h"
#include "keys/KeyEditRules.h"
#include "keys/dialogs/KeyEditHost.h"
#include "kit/Kit.h"

namespace halvren::keys {

// The layout of a family's dialog ("XML\\KeyEdit_Velk.xml").
std::wstring KeyEditLayout(MouseFamily family);

class KeyEdit : public kit::Window {
 public:
  KeyEdit(MouseFamily family, kit::Window* owner, KeyEditHost& host, ButtonAssignment& assignment);
  ~KeyEdit() override;
  KeyEdit(const KeyEdit&) = delete;
  KeyEdit& operator=(const KeyEdit&) = delete;

  // Runs the dialog modally over the owner. True when OK (or reset) changed the assignment and
  // the page should relabel and write the button.
  bool Run();

  std::wstring GetWindowClassName() const override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  void Notify(kit::Notification& msg) override;

  // For tests and the page: the capture as it stands.
  const KeyCapture& Capture() const { return capture_; }
  bool CaptureRunning() const { return keys_.Running(); }

 private:

  std::wstring N(std::wstring_view base) const;  // base + "_" + suffix
  kit::Control* Ctl(std::wstring_view base) const;
  void ChooseCategory(KeyCategory category);
  void StartCapture();
  void StopCapture();
  void OnCapturedKey(const platform::KeyEvent& event);   // UI thread
  void ShowPreview();
  ModifierBoxes Boxes() const;
  void FillMacroChoice();
  // OK: builds the new assignment, or tells the user why not (the dialog stays open).
  void Confirm();
  void ShowSwitchTable();
  std::optional<ButtonAssignment> BuildChoice(std::wstring& refusal);
  // The macro chosen in the list or tree (a group node: `group`).
  struct MacroPick {
    macro::MacroRecord* record = nullptr;
    bool group = false;
  };
  MacroPick PickMacro() const;
  // Puts the chosen macro on the device (when it is not there), releases the macro the button
  // loses (when no other button uses it) and answers the assignment; nullopt with `refusal` when
  // the device does not take it.
  std::optional<ButtonAssignment> ApplyMacroChoice(macro::MacroRecord& chosen, std::wstring& refusal);
  std::optional<std::uint32_t> ChosenValue(std::wstring_view listBase, std::wstring* userData = nullptr,
                                           std::wstring* text = nullptr, int* index = nullptr) const;
  void Refuse(const std::wstring& text);

  MouseFamily family_;
  const KeyEditTraits& traits_;
  kit::Window* owner_;
  KeyEditHost& host_;
  ButtonAssignment& assignment_;
  KeyCategory category_ = KeyCategory::Keys;
  bool categoryChosen_ = false;
  KeyCapture capture_;
  std::wstring preview_;
  DesktopKeyPresses keys_;
  bool changed_ = false;
  kit::Color macroTextColor_ = 0, macroHotTextColor_ = 0, macroSelTextColor_ = 0;
};

// The family dialogs.
class KeyEdit_Velk final : public KeyEdit {
 public:
  KeyEdit_Velk(kit::Window* owner, KeyEditHost& host, ButtonAssignment& a) : KeyEdit(MouseFamily::Velk, owner, host, a) {}
};
class KeyEdit_Dorn final : public KeyEdit {
 public:
  KeyEdit_Dorn(kit::Window* owner, KeyEditHost& host, ButtonAssignment& a) : KeyEdit(MouseFamily::Dorn, owner, host, a) {}
};
class KeyEdit_Quill final : public KeyEdit {
 public:
  KeyEdit_Quill(kit::Window* owner, KeyEditHost& host, ButtonAssignment& a) : KeyEdit(MouseFamily::Quill, owner, host, a) {}
};
class KeyEdit_Brisa final : public KeyEdit {
 public:
  KeyEdit_Brisa(kit::Window* owner, KeyEditHost& host, ButtonAssignment& a) : KeyEdit(MouseFamily::Brisa, owner, host, a) {}
};
class KeyEdit_Brisa_Driver final : public KeyEdit {
 public:
  KeyEdit_Brisa_Driver(kit::Window* owner, KeyEditHost& host, ButtonAssignment& a)
      : KeyEdit(MouseFamily::Brisa_Driver, owner, host, a) {}
};

}  // namespace halvren::keys
