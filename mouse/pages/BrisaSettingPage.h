// The page shared by the two mouse families whose library keeps a working copy (Brisa and
// Brisa_Driver), built from the shared mouse page parts (control names with the family suffix,
// sensitivity labels, tab and profile looks, picture-spot hover, web link, pointer section) and
// the library layer of mouse/BrisaDevice.h.
//
//   Edits (UI thread): the model changes and its group is sent to the library's working copy at
//     once. A refused send puts the model and the copy back as they were and tells the user.
//     Nothing reaches the mouse until the write button runs command 0.
//   Commands (device worker, over a copy of the model taken when the job starts): 0 commit,
//     1/4/5 restore a default image, 2 save an image, 3 import an image. After an image write the
//     device restarts; the page waits for it, then reads it again (opening it up to 20 times).
//   Connect (device worker): the family's read into a fresh model, swapped in on the UI thread.
//     Unusable stored settings get default image 1, at most kBrisaRecoveryLimit times in a row;
//     after that the page stays disabled and the user is told.
//
// The family's page class (CDialogMouseBrisaSetting, CDialogMouseBrisaDriverSetting) holds its
// model and what only it does (lighting, press types, the host-kept bytes).
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/DevicePage.h"
#include "keys/KeyCodes.h"
#include "macro/MacroTransfer.h"
#include "mouse/BrisaDevice.h"
#include "mouse/pages/MousePageParts.h"
#include "mouse/pages/PointerSection.h"

namespace halvren::macro::pages {
class MacroManagerPage;
}

namespace mousepage {

// Texts of these pages.
namespace brisa_text {
inline constexpr const wchar_t* kEditRefused = L"*716";      // a setting was not taken by the library
inline constexpr const wchar_t* kCommitFailed = L"*717";     // the write to the mouse failed
inline constexpr const wchar_t* kStaysUnusable = L"*718";    // recovery gave up
inline constexpr const wchar_t* kSideFileFailed = L"*719";   // %1: the side file
inline constexpr const wchar_t* kReadIncomplete = L"*300";   // the settings could not be read whole
}  // namespace brisa_text

class BrisaSettingPage : public app::DevicePage {
 public:
  BrisaSettingPage(app::MainFrame* frame, halvren::device::Family family, std::wstring rootName);
  ~BrisaSettingPage() override;

  kit::Control* CreateControl(std::wstring_view className) override;
  halvren::macro::pages::MacroManagerPage* MacroPage() const { return macroPage_; }
  int ButtonCount() const { return buttonCount_; }
  const std::vector<std::wstring>& SensitivityLabels() const { return labels_; }
  // The library of this page's family.
  const halvren::mouse::BrisaLibrary& Library() const { return library_; }
  // Removal check (device worker): opens the device as the connect did (Brisa_Driver: with the
  // host bytes it was opened with, which the mouse keeps), never with another page's arguments.
  std::int32_t ProbeDevice() override;
  // The model's shared part (UI thread).
  virtual halvren::mouse::BrisaCommonModel& Common() const = 0;

  // --- refresh (UI thread, reads only the model)
  void ShowProfile();
  void ShowRapidFire();
  void ShowSensitivity();
  void ResetTabLook();

 protected:
  const PageNames& Names() const { return names_; }
  kit::Control* Ctl(std::wstring_view base) const;
  kit::Control* Ctl(std::wstring_view pattern, int n) const;
  kit::Control* Trailed(std::wstring_view base, int n) const;
  bool Is(const std::wstring& name, std::wstring_view base) const;

  // Dialogs (tests answer them).
  virtual bool EditAssignment(halvren::keys::ButtonAssignment& entry);
  virtual std::optional<std::uint32_t> PickColour(std::uint32_t current);

  // Changes the model with `change`, then sends with `send`. A refused send: the model goes back
  // to `before`, `send` runs again so that the library's copy follows, and the user is told.
  template <class Model>
  bool Edit(Model& model, const std::function<void()>& change, const std::function<bool()>& send) {
    Model before = model;
    change();
    if (!send || send()) return true;
    model = std::move(before);
    send();
    EditRefused();
    return false;
  }
  void EditRefused();

  // --- the family's part
  virtual int CurrentStage() const = 0;             // from 0
  virtual void CheckStage(int stage) = 0;           // the stage box (from 0) was checked
  virtual void SetStageCount(int count) = 0;        // the count combo chose `count` stages
  virtual void SetStageValue(int stage, int value) = 0;
  virtual bool SendSensitivity() = 0;
  virtual void ShowLighting() = 0;
  virtual void ShowSwitches() = 0;                  // press types (and special keys)
  // Lighting, press types, special keys; true when handled.
  virtual bool OnFamilySelect(const std::wstring& name, bool checked) = 0;
  virtual bool OnFamilyValue(const std::wstring& name, int value) { (void)name, (void)value; return false; }
  // Tab `tab` (1 macros, 2 advanced, 3 lighting, 4 recoil) was just shown by its button.
  virtual void OnTabShown(int tab) { (void)tab; }
  // Worker: the family's connect into a fresh model.
  virtual std::unique_ptr<app::FreshModel> ConnectFresh(halvren::mouse::BrisaSession& session, int restoresBefore,
                                                        halvren::mouse::BrisaConnectResult& result) = 0;
  virtual halvren::mouse::BrisaCommandOutcome RunFamilyCommand(int code, const halvren::mouse::BrisaSession& session) = 0;
  // Brisa_Driver: the four bytes the device was opened with (and has).
  virtual halvren::mouse::DriverLedCpiData OpenBytes() const { return {}; }
  virtual void SetOpenBytes(const halvren::mouse::DriverLedCpiData& bytes) { (void)bytes; }

  halvren::mouse::BrisaSession Session() const;

  // DevicePage hooks.
  void OnPageBuilt() override;
  app::DeviceRead ReadFromDevice() override;
  void RegisterCallbacks() override;
  void UnregisterCallbacks() override;
  app::CommandResult RunCommand(int code) override;
  void AdoptCommand(const app::CommandResult& result) override;
  bool RestartEndsWithArrival() const override { return true; }
  void OnDeviceBack() override;
  void OnRestartTimedOut() override;
  void ShowModel() override;
  void OnLanguageChanged() override;
  void OnPageNotify(kit::Notification& msg) override;
  void OnDeviceChanged(std::int32_t profile, std::int32_t stage) override;

 private:
  enum Tab { kProfileTab = 0, kMacroTab = 1 };
  void SelectTab(int index);
  void EnableStageRows(int count);
  void ShowCaption(int button);
  void OnClick(const std::wstring& name);
  void OnSelect(kit::Notification& msg, const std::wstring& name);
  void OnText(kit::Notification& msg, const std::wstring& name);
  void OnSlider(kit::Notification& msg, const std::wstring& name);
  void SetProfile(int profile);
  void AssignButton(int button);
  void EditStageColour(int stage);
  void ChooseImage(bool save);
  std::wstring LabelOf(int value) const;
  halvren::macro::TransferTarget MacroDeviceSide();

  PageNames names_;
  halvren::mouse::BrisaLibrary library_;
  std::vector<std::wstring> labels_;
  int buttonCount_ = 0;
  bool singleProfileButton_ = false;
  bool gunSwitchShown_ = false;  // the recoil press-type box is in the layout
  TabLook tabLook_;
  std::vector<std::pair<kit::Control*, ButtonLook>> tabs_;  // profile 1, 2, single, then the four tabs
  std::optional<PointerSection> pointer_;
  std::unique_ptr<halvren::macro::MacroDevicePort> macroPort_;
  halvren::macro::pages::MacroManagerPage* macroPage_ = nullptr;  // owned by the control tree
  std::filesystem::path imagePath_;         // UI thread: the chosen file
  std::filesystem::path commandImagePath_;  // the running command's file
  std::filesystem::path macroFolder_;
  std::atomic<bool> afterImageWrite_{false};  // the next connect waits for the device to answer
  std::atomic<int> restores_{0};              // default images written since the last good read
  std::atomic<bool> toldUnusable_{false};
  // The file of an import the device took, until the read after it has seen whether the device
  // can use it (device workers, one after the other).
  std::mutex importMutex_;
  std::filesystem::path importToCheck_;
  std::atomic<bool> toldIncomplete_{false};  // a read that stays partial is told once until a good read
  halvren::mouse::BrisaCommandOutcome lastOutcome_;  // device worker, while a command runs
};

}  // namespace mousepage
