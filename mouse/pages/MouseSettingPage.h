// The page shared by the Velk, Dorn and Quill families: one layout contract (names with the
// family's suffix), the model of mouse/MouseProfileModel.h, the same events, the connect (open,
// read-all, the read sequence into a fresh model), the numbered commands of the family's table
// (mouse/VelkDevice.h) and the sub-pages (macro library, recoil editor) with the button assignment
// dialog and the colour picker. A family's page gives its description (MousePageDescription) and
// overrides only what its family does differently.
//
// Requests to the device leave as the family's write notification (queued, no sender) with a
// command number as second parameter; the main window runs them on a device worker.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/DevicePage.h"
#include "keys/KeyCodes.h"
#include "macro/MacroTransfer.h"
#include "mouse/MouseDevice.h"
#include "mouse/MouseProfileModel.h"
#include "mouse/VelkDevice.h"
#include "mouse/pages/MousePageParts.h"
#include "mouse/pages/PointerSection.h"

namespace halvren::macro::pages {
class MacroManagerPage;
}

namespace halvren::keys {
class FireKeyEdit;
}

namespace mousepage {

// The command numbers a family's page posts.
struct MouseCommandNumbers {
  int profile = 1;
  int sensitivity = 2;
  int button = 3;
  int rapidFire1 = 4;  // slots 2 and 3 follow
  int pollingRate = 7;
  int lighting = 8;
  std::array<int, 3> restoreProfile{9, 15, 16};
  int saveImage = 10;
  int importImage = 11;
};

// Tabs of "Setting_switch" + suffix.
struct MousePageTabs {
  int strip = 3;     // the LED strip editor (strip variant of Velk)
  int lighting = 4;
  int recoil = 5;
};

// What a family's page looks like to the shared code.
struct MousePageDescription {
  halvren::device::Family family = halvren::device::Family::Velk;
  std::wstring rootName;                 // "device_Mouse_Velk_page"
  MouseCommandNumbers commands;
  // Sent (second parameter 2) right before a sensitivity command when the current stage's colour
  // may have changed; empty when the family has no listener for it.
  std::wstring stageColourNotification;
  MousePageTabs tabs;
  // Lighting effect options (base names). With fixed codes the code of an option is its place in
  // the list; otherwise its user data read as a decimal number (the layout decides).
  std::vector<std::wstring> lightingOptions{L"result_LED_mode_DPI_color_breath", L"result_LED_mode_Colorful_light",
                                            L"result_LED_mode_rainbow",          L"result_LED_mode_flow_light",
                                            L"result_LED_mode_waltz",            L"result_LED_mode_4_seasons",
                                            L"result_LED_mode_off"};
  bool lightingCodesFromLayout = false;
  // The control whose user data (or number of children) gives the buttons per key table.
  std::wstring buttonCountControl = L"profile_page";
  // The three reset buttons: base + suffix + "_" + n ("reset_data_Velk_1"), or, with
  // resetNumberTrails false, the pattern's "%d" replaced by n ("reset_data1_Dorn").
  std::wstring resetButton = L"reset_data";
  bool resetNumberTrails = true;
  // The recoil tab button's user data "7" asks for seven recoil presets (not on Quill).
  bool sevenPresetsFromLayout = true;
  // Every notification with a sender is written to the debugger output as the sender's name, this
  // mark, the notification type and a line feed; nothing when empty.
  std::wstring traceMark;
};

// A mouse family's settings read on a device worker, swapped in on the UI thread.
struct FreshMouseModel : app::FreshModel {
  explicit FreshMouseModel(halvren::mouse::MouseProfileModel read) : model(std::move(read)) {}
  halvren::mouse::MouseProfileModel model;
};

class MouseSettingPage : public app::DevicePage {
 public:
  MouseSettingPage(app::MainFrame* frame, MousePageDescription description);
  ~MouseSettingPage() override;

  // The settings the device work runs with (ids, fire-macro flag, button count, program folder).
  virtual halvren::mouse::MouseSession Session() const;
  // The macro page of tab 1 (made by CreateControl for the layout's macro page tag), or null.
  halvren::macro::pages::MacroManagerPage* MacroPage() const { return macroPage_; }
  // The recoil preset editor (null when the layout has none).
  halvren::keys::FireKeyEdit* RecoilEditor() const { return recoil_; }
  kit::Control* CreateControl(std::wstring_view className) override;

  // --- what the page holds (UI thread)
  halvren::mouse::MouseProfileModel& Model() const;
  halvren::mouse::VelkPageState& PageState() { return state_; }
  const std::vector<std::wstring>& SensitivityLabels() const { return labels_; }
  int ButtonCount() const { return buttonCount_; }
  bool SingleProfileButton() const { return singleProfileButton_; }
  bool FireMacroSupported() const { return fireMacroSupported_; }
  bool SevenRecoilPresets() const { return sevenPresets_; }
  int HighlightedPollingLevel() const { return icons_.Highlighted(); }

  // --- refresh operations (UI thread, read only the model)
  void ShowProfile();
  void ShowRapidFire();
  void ShowSensitivity();
  void ShowPointerSettings();
  void ShowLighting();
  void ResetTabLook();

  // Level 0 to 3 highlighted; -1 shows none.
  void ShowPollingLevel(int level);
  // What the family's page is made of (read by the checks of the skin against every family).
  const MousePageDescription& Description() const { return description_; }

 protected:
  const PageNames& Names() const { return names_; }
  kit::Control* Ctl(std::wstring_view base) const;
  kit::Control* Ctl(std::wstring_view pattern, int n) const;
  kit::Control* Trailed(std::wstring_view base, int n) const;
  void PostCommand(int code);
  void PostStageColour();

  halvren::mouse::MouseDevice* Device();

  // Dialog hooks. The button assignment dialog of the family (KeyEdit_<family>) edits `entry` in
  // place and answers true for OK. PickColour runs the colour picker over the main window and
  // answers the chosen 0xFFRRGGBB colour (nothing when cancelled).
  virtual bool EditAssignment(halvren::keys::ButtonAssignment& entry);
  virtual std::optional<std::uint32_t> PickColour(std::uint32_t current);
  // Reset button n (1 to 3) was pressed. Default: the family's restore command of profile n.
  virtual void OnResetButton(int n);
  // The lighting tab of this device: the strip editor's (3) or the basic lighting settings (4).
  virtual bool HasStripEditor() const { return false; }
  // The recoil tab was just shown: the editor shows its first preset unless one is chosen.
  virtual void OnRecoilTabShown();
  // The strip editor's tab was opened (strip variant).
  virtual void OnStripTabShown() {}

  // DevicePage hooks.
  void OnPageBuilt() override;
  // Dorn waits before the device is opened for a connect.
  std::int32_t OpenDevice() override;
  // Open, read-all (an unusable configuration gets the default profile instead), the family's
  // read sequence into a fresh model, the change callback.
  app::DeviceRead ReadFromDevice() override;
  app::CommandResult RunCommand(int code) override;
  void ShowModel() override;
  void OnLanguageChanged() override;
  void OnPageNotify(kit::Notification& msg) override;
  void OnDeviceChanged(std::int32_t profile, std::int32_t stage) override;
  // UI thread: how many reports of the device's own buttons the page has taken; a profile or stage
  // read on an older count is older news than what those reports brought.
  std::uint64_t ButtonReports() const { return buttonReports_; }
  // The model is the UI thread's: a read is swapped in, a command works on a copy that replaces
  // the model when the command succeeded.
  void AdoptModel(std::unique_ptr<app::FreshModel> model) override;
  void PrepareCommand(int code) override;
  void AdoptCommand(const app::CommandResult& result) override;
  // What the running command writes from (device worker only while it runs).
  halvren::mouse::MouseProfileModel commandModel_;
  std::atomic<bool> freshRead_{false};  // a connect read the device; the recoil editor shows anew
  std::uint64_t buttonReports_ = 0;     // UI thread only
  // Default images written in a row for unusable settings (reads run one at a time, on workers).
  std::atomic<int> restores_{0};
  std::atomic<bool> toldUnusable_{false};

  halvren::mouse::VelkPageState state_;

 private:
  enum Tab { kProfileTab = 0, kMacroTab = 1, kAdvancedTab = 2 };
  void SelectTab(int index);
  void EnableStageRows(int count);
  void FillRapidFireFields(int slot);
  void AssignButton(int button);
  void EditStageColour(int stage);
  void ShowCaption(int button);
  bool OnClick(const std::wstring& name);
  bool OnSelectChanged(kit::Notification& msg, const std::wstring& name);
  bool OnEditEvent(kit::Notification& msg, const std::wstring& name);
  std::wstring CaptionOf(const halvren::keys::ButtonAssignment& entry);
  halvren::macro::TransferTarget MacroDeviceSide();

  PageNames names_;
  MousePageDescription description_;
  std::vector<std::wstring> labels_;
  int buttonCount_ = 0;
  bool singleProfileButton_ = false;
  bool fireMacroSupported_ = false;
  bool sevenPresets_ = false;
  bool thirdProfileShown_ = false;        // the layout shows the third profile's button
  bool thirdProfileOptionShown_ = false;  // ... and its option
  TabLook tabLook_;
  std::vector<std::pair<kit::Control*, ButtonLook>> tabs_;  // every tab and profile button
  PollingRateIcons icons_;
  std::optional<PointerSection> pointer_;
  std::vector<std::pair<std::wstring, int>> lighting_;  // option name, effect code
  // The lighting kind passed with the speed: 0 when the speed slider's user data is exactly "RGB".
  std::int32_t ledKind_ = 1;
  std::unique_ptr<halvren::mouse::MouseDevice> device_;
  std::unique_ptr<halvren::macro::MacroDevicePort> macroPort_;
  halvren::macro::pages::MacroManagerPage* macroPage_ = nullptr;  // owned by the control tree
  halvren::keys::FireKeyEdit* recoil_ = nullptr;                   // owned by the control tree
  // The file of an import the device took, until the read after it has seen whether the device
  // can use it (device workers, one after the other).
  std::mutex importMutex_;
  std::filesystem::path importToCheck_;
};

}  // namespace mousepage
