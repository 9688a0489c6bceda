// The view side shared by the Velk, Dorn and Quill pages: one layout contract (names with the
// family's suffix), the model of mouse/MouseProfileModel.h, and the same events. A family's page
// derives from it, names its commands (MouseCommandNumbers) and does its device work in the
// DevicePage hooks; everything here runs on the UI thread and only reads and edits the model.
//
// Requests to the device leave as the family's write notification (queued, no sender) with a
// command number as second parameter; the main window runs them on a device worker.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/DevicePage.h"
#include "keys/KeyCodes.h"
#include "mouse/MouseProfileModel.h"
#include "mouse/VelkDevice.h"
#include "mouse/pages/MousePageParts.h"
#include "mouse/pages/PointerSection.h"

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

struct MousePageSpec {
  halvren::device::Family family = halvren::device::Family::Velk;
  std::wstring rootName;                 // "device_Mouse_Velk_page"
  MouseCommandNumbers commands;
  // Sent (second parameter 2) right before a sensitivity command when the current stage's colour
  // may have changed; empty when the family has no listener for it.
  std::wstring stageColourNotification;
};

// A mouse family's settings read on a device worker, swapped in on the UI thread.
struct FreshMouseModel : app::FreshModel {
  explicit FreshMouseModel(halvren::mouse::MouseProfileModel read) : model(std::move(read)) {}
  halvren::mouse::MouseProfileModel model;
};

class MouseSettingPage : public app::DevicePage {
 public:
  MouseSettingPage(app::MainFrame* frame, MousePageSpec pageSpec);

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
  // While the layout's root is disabled (no device, a command running) the page is dimmed.
  void DoPaint(kit::Canvas& canvas, const kit::Rect& dirty) override;

  // Level 0 to 3 highlighted; -1 shows none.
  void ShowPollingLevel(int level);

 protected:
  const PageNames& Names() const { return names_; }
  kit::Control* Ctl(std::wstring_view base) const;
  kit::Control* Ctl(std::wstring_view pattern, int n) const;
  kit::Control* Trailed(std::wstring_view base, int n) const;
  void PostCommand(int code);
  void PostStageColour();

  // Dialog hooks. The button assignment dialog edits `entry` in place and answers true for OK; until
  // it exists nothing opens. PickColour runs the colour picker over the main window and answers the
  // chosen 0xFFRRGGBB colour (nothing when cancelled).
  virtual bool EditAssignment(halvren::keys::ButtonAssignment& entry) {
    (void)entry;
    return false;
  }
  virtual std::optional<std::uint32_t> PickColour(std::uint32_t current);
  // The lighting tab of this device: the strip editor's (3) or the basic lighting settings (4).
  virtual bool HasStripEditor() const { return false; }
  // The recoil tab was just shown.
  virtual void OnRecoilTabShown() {}
  // The strip editor's tab was opened (strip variant).
  virtual void OnStripTabShown() {}

  // DevicePage hooks.
  void OnPageBuilt() override;
  void ShowModel() override;
  void OnLanguageChanged() override;
  void OnPageNotify(kit::Notification& msg) override;
  void OnDeviceChanged(std::int32_t profile, std::int32_t stage) override;
  // The model is the UI thread's: a read is swapped in, a command works on a copy that replaces
  // the model when the command succeeded.
  void AdoptModel(std::unique_ptr<app::FreshModel> model) override;
  void PrepareCommand(int code) override;
  void AdoptCommand(const app::CommandResult& result) override;
  // What the running command writes from (device worker only while it runs).
  halvren::mouse::MouseProfileModel commandModel_;

  halvren::mouse::VelkPageState state_;

 private:
  enum Tab { kProfileTab = 0, kMacroTab = 1, kAdvancedTab = 2, kStripTab = 3, kLightingTab = 4, kRecoilTab = 5 };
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

  PageNames names_;
  MousePageSpec spec_;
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
};

}  // namespace mousepage
