// KeyEdit: the keyboard's key dialog (window class and layout "KeyEdit", "XML\KeyEdit.xml"). The
// keyboard page opens it on one key of the displayed profile; it gives that key another key, a
// combination (two keys pressed quickly one after the other, or a key with modifiers), a macro of
// the keyboard's library, a multimedia function or its default. With the FN list (RunFn) the
// dialog switches between the twelve FN keys.
//
// The keys category captures keys pressed anywhere on the desktop through a keyboard hook that
// only watches (the shared key capture of keys/KeyCapture.h); modifiers come from the check boxes.
// OK gives the edited key its new function in the page's model at once (the slots are numbered
// again); a choice the keyboard cannot hold (a seventh macro, a seventeenth combination) is told in
// the message box and the dialog stays open. Nothing reaches the keyboard until the page writes.
//
// The name KeyEdit is the one the keyboard's layout and window class use; it lives in this
// namespace because the mouse families' dialogs share a base of that name in halvren::keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "keyboard/KeyboardModel.h"
#include "keys/KeyCapture.h"
#include "keys/dialogs/DesktopKeyPresses.h"
#include "kit/Kit.h"

namespace halvren::keyboard {

class KeyEdit : public kit::Window {
 public:
  // The dialog edits key `name` of map `kind` of the model's displayed profile.
  KeyEdit(kit::Window* owner, KeyboardModel& model, MapKind kind, std::wstring name);
  ~KeyEdit() override;
  KeyEdit(const KeyEdit&) = delete;
  KeyEdit& operator=(const KeyEdit&) = delete;

  // Runs the dialog modally over the owner; true when OK or reset changed the model.
  bool Run();
  // The same with the FN list shown and its first item chosen.
  bool RunFn();

  std::wstring GetWindowClassName() const override { return L"KeyEdit"; }
  std::wstring GetSkinFile() override { return L"XML\\KeyEdit.xml"; }
  void InitWindow() override;
  void Notify(kit::Notification& msg) override;

  // For tests: the key edited now and the capture.
  const std::wstring& EditedName() const { return name_; }
  const keys::KeyCapture& Capture() const { return capture_; }
  bool CaptureRunning() const { return keys_.Running(); }

 private:
  enum class Category { None, Keys, Macro, Multimedia };

  bool RunModal(bool fnList);
  void ChooseCategory(Category category);
  void StartCapture();
  void StopCapture();
  void OnCapturedKey(const platform::KeyEvent& event);   // UI thread
  std::uint8_t Modifiers() const;
  void ShowPreview();
  void ShowCurrent();
  void FillMacros();
  // OK (and reset): the choice into the model, or the reason it cannot be made.
  void Confirm(bool reset);
  std::optional<KeyChoice> BuildChoice(std::wstring& refusal) const;
  void Refuse(const std::wstring& text);

  kit::Window* owner_;
  KeyboardModel& model_;
  MapKind kind_;
  std::wstring name_;
  bool fnList_ = false;
  Category category_ = Category::None;
  keys::KeyCapture capture_{true};
  keys::DesktopKeyPresses keys_;
  bool changed_ = false;
};

}  // namespace halvren::keyboard
