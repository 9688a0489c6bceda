// UartLedEdit_Velk: the LED strip editor of the strip variant of the Velk family, the sub-page the
// Velk page creates for the layout tag "UartLedSettingPage_Velk" and shows on its tab 3.
//
// It edits the model's stripLeds (the 32 stored effects, fields in mouse/StripEffects.h),
// ledSwitchTable, ledMode, soundSettings and ledPowerFlag, and writes every change at once: the
// current effect, the mode, the sound settings and the power through the page's device commands
// (on the device worker); the switch table and the two effects that follow the current sensitivity
// stage's colour directly from the UI thread. The layout is "XML\UartLedEdit_Velk.xml"; the items of
// `result_led_switch_Velk_1` name the effects and carry their descriptions.
//
// Everything here runs on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <mutex>

#include "kit/Kit.h"
#include "mouse/MouseDevice.h"
#include "mouse/MouseProfileModel.h"
#include "mouse/StripEffects.h"

namespace mousepage {

// What the editor needs from the page that hosts it.
class StripEditorHost {
 public:
  virtual ~StripEditorHost() = default;
  virtual halvren::mouse::MouseProfileModel& StripModel() = 0;
  // Posts device command `code` (CmdStripLed writes effect `effect`).
  virtual void PostStripCommand(int code, int effect) = 0;
  // The device for the writes made on the UI thread; null while there is none.
  virtual halvren::mouse::MouseDevice* StripDevice() = 0;
  // The device's serial path when no device work holds it now (not owned otherwise): a delayed
  // write made on the UI thread waits for the next tick instead of for a running job.
  virtual std::unique_lock<std::recursive_mutex> TryStripPath() = 0;
  // The colour picker over the main window: the chosen 0xFFRRGGBB, nothing on cancel.
  virtual std::optional<std::uint32_t> PickStripColour(std::uint32_t current) = 0;
};

class UartLedEdit_Velk : public kit::Container, public kit::INotifyUI {
 public:
  static constexpr int kModes = 8;
  // Delay before each of the two writes that follow a sensitivity-colour change.
  static constexpr std::uint32_t kStageColourWriteDelayMs = 100;

  explicit UartLedEdit_Velk(StripEditorHost& host);
  ~UartLedEdit_Velk() override;

  std::wstring_view GetClass() const override { return L"UartLedEdit_Velk"; }
  void DoInit() override;
  void Notify(kit::Notification& msg) override;
  void DoEvent(kit::UiEvent& event) override;

  // Shows the model: mode, switch table, sound settings, then the current effect.
  void ShowStrip();
  // Shows the current effect: its parameter controls and its fields.
  void ShowEffect();
  int CurrentEffect() const { return current_; }

 private:
  halvren::mouse::MouseProfileModel& Model() { return host_.StripModel(); }
  halvren::mouse::StripLed* Effect();
  kit::Control* Ctl(std::wstring_view name) const;
  void WriteEffect();
  void ApplyDescription();
  void ShowColourOptions(const halvren::mouse::StripLed& e);
  void ShowModeLabel();
  void ShowSoundType();
  bool OnSelectChanged(kit::Control* sender, const std::wstring& name, bool selected);
  bool OnLoopCountEdit(kit::Control* edit, bool direction, bool leaving);
  void OnSwitchChosen(int mode, int effect);
  void OnStageColourChanged();
  void WriteEffectNow(int effect);

  StripEditorHost& host_;
  kit::Control* root_ = nullptr;
  int current_ = 0;
  std::vector<std::wstring> descriptions_;  // user data of the effects, by effect index
  std::array<kit::Combo*, kModes> switches_{};
  std::array<kit::Control*, halvren::mouse::kStripParameterGroups> groups_{};
  // Pending writes of the sensitivity-colour effects, in order.
  std::vector<int> stageColourWrites_;
  bool timerRunning_ = false;
};

}  // namespace mousepage
