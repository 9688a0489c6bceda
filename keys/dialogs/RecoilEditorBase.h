// What the recoil editors of every family share: the editor is a container the family page's
// control factory makes for its recoil tab, which loads its layout into itself when it joins its
// window and hears the notifications of its own controls; it shows one gun preset at a time.
#pragma once

#include <string>

#include "kit/Kit.h"

namespace halvren::keys {

class RecoilEditorBase : public kit::VerticalLayout, public kit::INotifyUI, public kit::IDialogBuilderCallback {
 public:
  // `layout`: the editor's layout file ("XML\FireKeyEdit_Velk.xml").
  explicit RecoilEditorBase(std::wstring layout) : layout_(std::move(layout)) {}
  ~RecoilEditorBase() override;

  void DoInit() override;
  kit::Control* CreateControl(std::wstring_view) override { return nullptr; }

  // Fills the controls from the records of preset p (0 to 6).
  virtual void ShowPreset(int preset) = 0;
  // Takes the shown columns into their records and writes them to the device.
  virtual void SavePreset() = 0;
  // Shows the first preset when none is shown (the page calls it when the tab is shown).
  void ShowIfNone() {
    if (selectedPreset_ == -1) ShowPreset(0);
  }
  // After a device read: nothing is shown until the tab is shown again.
  void ForgetSelection() { selectedPreset_ = -1; }
  int SelectedPreset() const { return selectedPreset_; }

 protected:
  // True when `sender` is one of this editor's controls.
  bool Owns(const kit::Control* sender) const;

  int selectedPreset_ = -1;

 private:
  std::wstring layout_;
  bool listening_ = false;
};

}  // namespace halvren::keys
