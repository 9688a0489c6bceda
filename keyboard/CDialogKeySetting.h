// CDialogKeySetting: the configuration page of the Tarn keyboard (layout "XML\KeyboardPage.xml").
//
// The shared part (connected flag, listening, read and connection-error notifications, the
// connect and command shapes) is app::DevicePage; this class adds the keyboard's model, its read
// and write on the device worker and its view:
//
//   OnPageBuilt (UI)     default key maps from "DefaultData_1.bin" for the key buttons of
//                        "key_button_container"; the keyboard macro library is loaded
//   ReadSettings (worker) a fresh model from the default maps: macro slots, both profile blocks,
//                        both LED blocks and the active profile (keyboard/KeyboardDevice.h)
//   AdoptModel (UI)      the fresh model replaces the page's; texts are built
//   RunCommand (worker)  writes a copy of the model taken when the job started; a keyboard that
//                        refused the write before anything changed on it keeps the page's edits
//
// Key clicks open the key dialog (keyboard/KeyEdit.h) on the displayed profile; "macro_manager"
// opens the keyboard macro window. The configuration image transfers (save, import, reset) run
// here on the UI thread behind the loading animation and end in a message when they fail; after
// an import or reset the keyboard is read again.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/DevicePage.h"
#include "keyboard/KeyboardModel.h"
#include "macro/MacroFiles.h"

struct FreshKeyboardModel : app::FreshModel {
  explicit FreshKeyboardModel(halvren::keyboard::KeyboardModel read) : model(std::move(read)) {}
  halvren::keyboard::KeyboardModel model;
};

class CDialogKeySetting : public app::DevicePage {
 public:
  explicit CDialogKeySetting(app::MainFrame* frame);

  // UI thread: the page's model and the number of key buttons of the layout.
  halvren::keyboard::KeyboardModel& Model() { return model_; }
  int KeyButtonCount() const { return keyCount_; }

 protected:
  void OnPageBuilt() override;
  std::unique_ptr<app::FreshModel> ReadSettings(bool& complete) override;
  void AdoptModel(std::unique_ptr<app::FreshModel> model) override;
  void PrepareCommand(int code) override;
  app::CommandResult RunCommand(int code) override;
  void ShowModel() override;
  void OnPageNotify(kit::Notification& msg) override;

  // The dialogs the page opens (tests answer them). EditKey runs the key dialog on key `name` of
  // map `kind` (the FN list for the FN map) and answers true when the model changed.
  virtual bool EditKey(halvren::keyboard::MapKind kind, const std::wstring& name);
  virtual void OpenMacroWindow();

 private:
  // A control of this page's layout (other pages use some of the same names).
  kit::Control* Own(std::wstring_view name) const;
  void ShowKeys();
  void ShowLighting();
  void ShowSliderValue(const wchar_t* label, int value);
  bool OnClick(kit::Control* sender, const std::wstring& name);
  void SaveImage();
  void WriteImage(const std::filesystem::path& path, bool defaultImage);
  void Tell(const std::wstring& textId, std::vector<std::wstring> values = {});
  // The macro slots follow the library after it was edited (a slot whose macro is still there by
  // name gets its data).
  void FollowLibrary();
  void LoadMacroLibrary();
  static halvren::macro::MacroPaths MacroFolderPaths();

  halvren::keyboard::KeyboardModel defaults_;  // built before any read; read-only afterwards
  halvren::keyboard::KeyboardModel model_;
  halvren::keyboard::KeyboardModel commandModel_;  // the device worker's while a write runs
  int keyCount_ = 0;
};
