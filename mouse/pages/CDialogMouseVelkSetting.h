// The configuration page of the Velk family.
//
// The view and its events are the shared mouse page (MouseSettingPage); this class adds the Velk
// device work: the read sequence on connect, the numbered commands on the device worker and the
// device's restart after a polling-rate change, an image import or a default profile.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "macro/MacroTransfer.h"
#include "mouse/MouseDevice.h"
#include "mouse/VelkDevice.h"
#include "mouse/pages/MouseSettingPage.h"
#include "mouse/pages/UartLedEdit_Velk.h"

namespace halvren::macro::pages {
class MacroManagerPage;
}

namespace halvren::keys {
class FireKeyEdit;
}

class CDialogMouseVelkSetting : public mousepage::MouseSettingPage, private mousepage::StripEditorHost {
 public:
  explicit CDialogMouseVelkSetting(app::MainFrame* frame);
  ~CDialogMouseVelkSetting() override;

  // The settings the device work runs with (ids, fire-macro flag, button count, program folder).
  halvren::mouse::MouseSession Session() const;
  // The macro page of tab 1 (made by CreateControl for the layout's macro page tag), or null.
  halvren::macro::pages::MacroManagerPage* MacroPage() const { return macroPage_; }
  // The recoil preset editor of tab 5 (null when the layout has none).
  halvren::keys::FireKeyEdit* RecoilEditor() const { return recoil_; }
  // The LED strip editor of tab 3 (null until the layout named it).
  mousepage::UartLedEdit_Velk* StripEditor() const { return stripEditor_; }
  kit::Control* CreateControl(std::wstring_view className) override;

 protected:
  bool HasStripEditor() const override;
  void OnStripTabShown() override;
  void ShowModel() override;
  void OnPageBuilt() override;
  // The whole read sequence, into a fresh model, on the device worker.
  app::DeviceRead ReadFromDevice() override;
  app::CommandResult RunCommand(int code) override;
  void UnregisterCallbacks() override;
  void OnRestartTimedOut() override;
  void OnDeviceBack() override;
  // The button assignment dialog (KeyEdit_Velk) on the button's assignment.
  bool EditAssignment(halvren::keys::ButtonAssignment& entry) override;
  void OnRecoilTabShown() override;

 private:
  static void HALVREN_DEVICE_CALL ResetTrampoline(std::int32_t* status, void* context);
  halvren::mouse::MouseDevice* Device();
  halvren::macro::TransferTarget MacroDeviceSide();

  // StripEditorHost
  halvren::mouse::MouseProfileModel& StripModel() override { return Model(); }
  void PostStripCommand(int code, int effect) override;
  halvren::mouse::MouseDevice* StripDevice() override { return Device(); }
  std::optional<std::uint32_t> PickStripColour(std::uint32_t current) override { return PickColour(current); }

  std::unique_ptr<halvren::mouse::MouseDevice> device_;
  std::unique_ptr<halvren::macro::MacroDevicePort> macroPort_;
  halvren::macro::pages::MacroManagerPage* macroPage_ = nullptr;
  halvren::keys::FireKeyEdit* recoil_ = nullptr;  // owned by the control tree
  std::atomic<bool> freshRead_{false};           // a connect read the device; the editor shows anew
  mousepage::UartLedEdit_Velk* stripEditor_ = nullptr;  // owned by the control tree
};
