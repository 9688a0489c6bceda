// The configuration page of the Velk family.
//
// The view, its events, the connect and the commands are the shared mouse page
// (MouseSettingPage); this class adds what only Velk has: the LED strip editor of the strip
// variant, the stage-colour notification and the device's reset callback, which reports the end of
// a restart after a polling-rate change, an image import or a default profile.
#pragma once

#include <cstdint>

#include "mouse/MouseDevice.h"
#include "mouse/VelkDevice.h"
#include "mouse/pages/MouseSettingPage.h"
#include "mouse/pages/UartLedEdit_Velk.h"

class CDialogMouseVelkSetting : public mousepage::MouseSettingPage, private mousepage::StripEditorHost {
 public:
  explicit CDialogMouseVelkSetting(app::MainFrame* frame);
  ~CDialogMouseVelkSetting() override;

  // The device work's settings with the reset callback.
  halvren::mouse::MouseSession Session() const override;
  // The LED strip editor of tab 3 (null until the layout named it).
  mousepage::UartLedEdit_Velk* StripEditor() const { return stripEditor_; }
  kit::Control* CreateControl(std::wstring_view className) override;

 protected:
  bool HasStripEditor() const override;
  void OnStripTabShown() override;
  void ShowModel() override;
  void UnregisterCallbacks() override;
  void OnRestartTimedOut() override;
  void OnDeviceBack() override;

 private:
  static void HALVREN_DEVICE_CALL ResetTrampoline(std::int32_t* status, void* context);

  // StripEditorHost
  halvren::mouse::MouseProfileModel& StripModel() override { return Model(); }
  void PostStripCommand(int code, int effect) override;
  halvren::mouse::MouseDevice* StripDevice() override { return Device(); }
  std::unique_lock<std::recursive_mutex> TryStripPath() override { return Devices().TrySerial(GetFamily()); }
  std::optional<std::uint32_t> PickStripColour(std::uint32_t current) override { return PickColour(current); }

  mousepage::UartLedEdit_Velk* stripEditor_ = nullptr;  // owned by the control tree
};
